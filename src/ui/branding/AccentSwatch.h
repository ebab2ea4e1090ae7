#pragma once

#include <QAbstractButton>
#include <QColor>

class QGraphicsDropShadowEffect;

// One preset accent of the branding settings: a disc of the colour, ringed in white and glowing in its own colour
// while it is the accent in use. Its tooltip names the colour.
class AccentSwatch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int diameter = 28;

    AccentSwatch(const QString& label, const QColor& colour, QWidget* parent = nullptr);

    const QColor& colour() const { return m_colour; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_selected = false;
    QGraphicsDropShadowEffect* m_glow;
};

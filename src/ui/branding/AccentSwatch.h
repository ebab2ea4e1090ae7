#pragma once

#include <QAbstractButton>
#include <QColor>

class QGraphicsDropShadowEffect;

// One preset accent of the branding settings: a disc of the colour, ringed in white and glowing in its own colour
// while it is the accent in use. Its tooltip names the colour. The presets are one choice, heard as radio buttons
// with the accent in use checked; the one with the keyboard on it is ringed a little away from its edge.
class AccentSwatch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int diameter = 28;
    // The room around the disc where the keyboard's ring is drawn.
    static constexpr int focusMargin = 4;

    AccentSwatch(const QString& label, const QColor& colour, QWidget* parent = nullptr);

    const QColor& colour() const { return m_colour; }
    bool isSelected() const { return isChecked(); }
    // Also none of the presets, for a colour of its own: the group's check then goes.
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    QGraphicsDropShadowEffect* m_glow;
};

#pragma once

#include <QAbstractButton>

#include <optional>

class QPainter;

// A small square button with a symbol and a tooltip: the glyph red for a destructive action, the secondary text
// colour otherwise, in a 26 × 26 box on white at 0.05, radius 6. Its tooltip is also its accessible name.
// Tab reaches it (Space presses it); a click leaves the keyboard where it was.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Role { destructive, cancel };

    IconButton(const QString& systemImage, const QString& help, std::optional<Role> role = std::nullopt,
        QWidget* parent = nullptr);

    const QString& systemImage() const { return m_systemImage; }
    std::optional<Role> role() const { return m_role; }
    QColor glyphColor() const;
    QSize sizeHint() const override;

    // Draws the button as it looks in the rectangle, for a list that paints its rows without widgets.
    static void paint(
        QPainter& painter, const QRectF& rect, const QString& systemImage, const QColor& glyph, bool enabled);
    static QColor glyphColor(std::optional<Role> role);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemImage;
    std::optional<Role> m_role;
};

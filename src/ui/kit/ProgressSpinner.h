#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;
class QTimer;

// An indeterminate progress indicator: an open ring that turns while it is shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    static constexpr double smallSize = 16;
    static constexpr int steps = 12; // positions per turn

    ProgressSpinner(double size, std::function<QColor()> color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // One position of the ring, for places that show it as an image (a button's icon).
    static void paint(QPainter& painter, const QRectF& box, const QColor& color, int step);
    static QPixmap pixmap(double size, const QColor& color, int step);
    // How often the ring moves on, in milliseconds.
    static constexpr int interval = 80;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_size;
    std::function<QColor()> m_color;
    QTimer* m_timer;
    int m_step = 0;
};

/*
 * Draws a faint full ring under a solid arc, which a timer moves on by one step per tick. The
 * widget and the still pixmap share one static paint, so they look the same. The timer runs only
 * between the show and hide events, and the step is kept, so the arc resumes where it stopped.
 */
#include "ProgressSpinner.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

ProgressSpinner::ProgressSpinner(double size, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_size(size), m_color(std::move(color)), m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer->setInterval(interval);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % steps;
        update();
    });
}

QSize ProgressSpinner::sizeHint() const
{
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void ProgressSpinner::paint(QPainter& painter, const QRectF& box, const QColor& color, int step)
{
    const double side = qMin(box.width(), box.height());
    const double thickness = qMax(1.5, side / 8);
    // A pen is centred on its line, so the ring is inset by half the thickness: a side of 16 gives
    // a thickness of 2 and a ring of 14.
    const QRectF ring(box.center().x() - side / 2 + thickness / 2, box.center().y() - side / 2 + thickness / 2,
        side - thickness, side - thickness);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = color;
    track.setAlphaF(0.2f);
    painter.setPen(QPen(track, thickness));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock; the ring turns clockwise.
    const int start = (90 - step * 360 / steps) * 16;
    // Step 0 starts at the top and step 3 at three o'clock, (90 - 90) * 16 = 0; the negative span
    // runs 100 degrees clockwise.
    painter.drawArc(ring, start, -100 * 16);
    painter.restore();
}

QPixmap ProgressSpinner::pixmap(double size, const QColor& color, int step)
{
    const int side = qMax(1, qCeil(size));
    // Twice the pixels at a ratio of 2: a size of 16 gives 32 pixels a side, still painted in
    // coordinates of 16.
    QPixmap image(QSize(side, side) * 2);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side), color, step);
    return image;
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_color(), m_step);
}

void ProgressSpinner::showEvent(QShowEvent*)
{
    m_timer->start();
}

void ProgressSpinner::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

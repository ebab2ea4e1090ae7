/*
 * Draws a disc filled with a gradient of the theme's accent and centres the initials on it. The
 * widget's paintEvent() and lists that paint their own rows share the static paint(), which reads
 * the theme colours at each call and puts the painter's state back afterwards.
 */
#include "Avatar.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

Avatar::Avatar(const QString& initials, double size, QWidget* parent)
    : QWidget(parent), m_initials(initials), m_size(size)
{
    setFixedSize(sizeHint());
    Theme::repaintOnChange(this);
}

void Avatar::setInitials(const QString& initials)
{
    m_initials = initials;
    update();
}

QSize Avatar::sizeHint() const
{
    // A fractional size is rounded up so that the widget's edge does not cut the circle: 27.5
    // gives a side of 28.
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_initials);
}

void Avatar::paint(QPainter& painter, const QRectF& circle, const QString& initials)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, Theme::accent());
    gradient.setColorAt(1, Theme::withOpacity(Theme::accent(), 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    painter.setFont(Fonts::font(0.38 * circle.height(), QFont::Black, true));
    painter.setPen(Theme::onAccent());
    painter.drawText(circle, Qt::AlignCenter, initials);
    painter.restore();
}

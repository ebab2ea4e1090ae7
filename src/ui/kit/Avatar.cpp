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
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF circle(0, 0, m_size, m_size);
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, Theme::accent());
    gradient.setColorAt(1, Theme::withOpacity(Theme::accent(), 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    painter.setFont(Fonts::font(0.38 * m_size, QFont::Black, true));
    painter.setPen(Theme::onAccent());
    painter.drawText(circle, Qt::AlignCenter, m_initials);
}

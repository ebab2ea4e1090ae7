#include "AccentSwatch.h"

#include "kit/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

AccentSwatch::AccentSwatch(const QString& label, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour), m_glow(new QGraphicsDropShadowEffect(this))
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_glow->setOffset(0, 0);
    // A blur of twice the shadow's radius spreads about as far as the radius.
    m_glow->setBlurRadius(12);
    m_glow->setColor(Theme::withOpacity(colour, 0.7));
    m_glow->setEnabled(false);
    setGraphicsEffect(m_glow);
}

void AccentSwatch::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_glow->setEnabled(selected);
    update();
}

QSize AccentSwatch::sizeHint() const
{
    return QSize(diameter, diameter);
}

void AccentSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    if (m_selected) {
        painter.setPen(QPen(Qt::white, 3));
        painter.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3f), 1));
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
}

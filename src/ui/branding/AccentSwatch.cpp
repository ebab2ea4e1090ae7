/*
 * Draws a checkable disc whose checked state is the selection, so the white ring and the glow both
 * follow it. The glow is a graphics effect switched by toggled(), while the rings are drawn in
 * paintEvent().
 */
#include "AccentSwatch.h"

#include "kit/SingleChoice.h"
#include "kit/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

AccentSwatch::AccentSwatch(const QString& label, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour), m_glow(new QGraphicsDropShadowEffect(this))
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    // Checking one swatch unchecks its siblings under the same parent, and a click on the checked
    // one leaves it checked.
    setAutoExclusive(true);
    setFixedSize(sizeHint());
    m_glow->setOffset(0, 0);
    // A blur of twice the shadow's radius spreads about as far as the radius.
    m_glow->setBlurRadius(12);
    m_glow->setColor(Theme::withOpacity(colour, 0.7));
    m_glow->setEnabled(false);
    setGraphicsEffect(m_glow);
    connect(this, &QAbstractButton::toggled, m_glow, &QGraphicsEffect::setEnabled);
}

void AccentSwatch::setSelected(bool selected)
{
    SingleChoice::setChecked(this, selected);
}

QSize AccentSwatch::sizeHint() const
{
    // 28 + 2 * 4 gives a square of 36.
    return QSize(diameter + 2 * focusMargin, diameter + 2 * focusMargin);
}

void AccentSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(focusMargin, focusMargin, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    if (isChecked()) {
        painter.setPen(QPen(Qt::white, 3));
        // Inset by half the pen, the ring stays inside the disc and covers its outer 3.
        painter.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3f), 1));
    // Drawn after the white ring, so that the dark outline stays visible on it.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1.5));
        // This ring covers the outer 1.5 of the margin of 4, which leaves 2.5 between it and the
        // disc.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

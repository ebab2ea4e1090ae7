/*
 * Measures a short text, sizes the widget around it and paints it on a capsule. The widget goes
 * through the same two static functions that take font, text and padding as arguments, and asks
 * look() for its colours at each paint.
 */
#include "CapsuleLabel.h"

#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

CapsuleLabel::CapsuleLabel(const QFont& font, int horizontalPadding, int verticalPadding, QWidget* parent)
    : QWidget(parent), m_font(font), m_horizontalPadding(horizontalPadding), m_verticalPadding(verticalPadding)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

void CapsuleLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed, so the layout must ask for sizeHint() again when the text changes
    // its width.
    updateGeometry();
    update();
}

QSize CapsuleLabel::sizeHint() const
{
    const QSizeF size = capsuleSize(m_font, m_text, m_horizontalPadding, m_verticalPadding);
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

QSizeF CapsuleLabel::capsuleSize(const QFont& font, const QString& text, int horizontalPadding, int verticalPadding)
{
    const QFontMetricsF metrics(font);
    // Padding counts on both sides: an advance of 41.3 with a padding of 8 gives 42 + 16 = 58.
    return QSizeF(
        qCeil(metrics.horizontalAdvance(text)) + 2 * horizontalPadding, qCeil(metrics.height()) + 2 * verticalPadding);
}

void CapsuleLabel::paintCapsule(
    QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const Look& colours)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Half a pixel inwards, the one-pixel border lies whole inside the rectangle.
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    painter.setPen(colours.border.alpha() > 0 ? QPen(colours.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.setFont(font);
    painter.setPen(colours.text);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), m_font, m_text, look());
}

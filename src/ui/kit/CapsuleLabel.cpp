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
    updateGeometry();
    update();
}

QSizeF CapsuleLabel::size(const QString& text, const QFont& font, int horizontalPadding, int verticalPadding)
{
    const QFontMetricsF metrics(font);
    return QSizeF(
        qCeil(metrics.horizontalAdvance(text)) + 2 * horizontalPadding, qCeil(metrics.height()) + 2 * verticalPadding);
}

QSize CapsuleLabel::sizeHint() const
{
    return size(m_text, m_font, m_horizontalPadding, m_verticalPadding).toSize();
}

void CapsuleLabel::paint(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const Look& look)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    painter.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.setFont(font);
    painter.setPen(look.text);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_text, m_font, look());
}

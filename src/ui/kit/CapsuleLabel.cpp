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

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 2 * m_horizontalPadding,
        qCeil(metrics.height()) + 2 * m_verticalPadding);
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    const Look colours = look();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    painter.setPen(colours.border.alpha() > 0 ? QPen(colours.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.setFont(m_font);
    painter.setPen(colours.text);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

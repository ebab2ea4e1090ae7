/*
 * Draws one link cut to the width at hand while keeping it whole in m_link. setLink() and each
 * resize lead to elide(), which derives the label's text from m_link. Sizes are measured from the
 * whole link as well, so cutting never shrinks what the field asks for.
 */
#include "LinkField.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

constexpr int padding = 8;

} // namespace

LinkField::LinkField(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Fonts::monospaced(12));
    KitLabel::setColor(this, Qt::white);
    setContentsMargins(padding, padding, padding, padding);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinkField::setLink(const QString& link)
{
    m_link = link;
    setToolTip(link);
    // Drawn cut, the link is still named whole for assistive technologies.
    setAccessibleName(link);
    elide();
    updateGeometry();
}

QSize LinkField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(qCeil(metrics.horizontalAdvance(m_link)) + 2 * padding, qCeil(metrics.height()) + 2 * padding);
}

QSize LinkField::minimumSizeHint() const
{
    return QSize(2 * padding, sizeHint().height());
}

void LinkField::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void LinkField::elide()
{
    // The margins are already out of contentsRect(): a field 300 wide leaves 300 - 2 * 8 = 284 for
    // the text.
    const QString shown = QFontMetricsF(font()).elidedText(m_link, Qt::ElideMiddle, contentsRect().width());
    if (shown != text())
        setText(shown);
}

void LinkField::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end with the block, before QLabel paints the text with its own on the
        // same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, qRound(0.35 * 255)));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    QLabel::paintEvent(event);
}

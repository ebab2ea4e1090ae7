/*
 * Draws its text as a link and leaves clicks, the pressed state and keyboard activation to
 * QAbstractButton.
 */
#include "LinkButton.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include <QFontMetrics>
#include <QPainter>

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(Fonts::font(12, Fonts::semibold));
    setCursor(Qt::PointingHandCursor);
    // The Tab key can reach the link, but a mouse click does not take the focus away from the
    // field being typed in.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::repaintOnChange(this);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height() + 2);
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(Theme::withOpacity(Theme::accent(), isDown() ? 0.6 : 1.0));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.5), 1, Qt::DotLine));
        // drawRect with a 1-pixel pen reaches one pixel beyond the given width and height, so both
        // are reduced by one to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

/*
 * Draws a small symbol button and keeps its accessible name equal to its tooltip. The drawing and
 * the choice of colour are static, so paintEvent and a list without button widgets can share them;
 * the focus ring is added by paintEvent alone.
 */
#include "IconButton.h"

#include "kit/Icons.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QPainter>

IconButton::IconButton(const QString& systemImage, const QString& help, std::optional<Role> role, QWidget* parent)
    : QAbstractButton(parent), m_systemImage(systemImage), m_role(role)
{
    setToolTip(help);
    setAccessibleName(help);
    // Reached by Tab, but a click leaves the keyboard in the field being typed in.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QColor IconButton::glyphColor() const
{
    return glyphColor(m_role);
}

QColor IconButton::glyphColor(std::optional<Role> role)
{
    // The platform's red for destructive actions on a dark background.
    if (role == Role::destructive)
        return Theme::withOpacity(QColor(255, 69, 58), 0.85);
    // Role::cancel and no role at all both end here.
    return Theme::textSecondary();
}

QSize IconButton::sizeHint() const
{
    return QSize(26, 26);
}

void IconButton::paint(
    QPainter& painter, const QRectF& rect, const QString& systemImage, const QColor& glyph, bool enabled)
{
    // The opacity below is multiplied in, so a fade the caller already set is kept: 0.5 becomes
    // 0.175 when disabled.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    // Disabled (a line of a document being validated): faded.
    if (!enabled)
        painter.setOpacity(painter.opacity() * 0.35);
    painter.setBrush(Theme::withOpacity(Qt::white, 0.05));
    painter.drawRoundedRect(rect, 6, 6);
    Icons::paint(painter, rect, systemImage, glyph, 14);
    painter.restore();
}

bool IconButton::event(QEvent* event)
{
    // setToolTip sends this event, so a later change of the tooltip renames the button as well.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_systemImage, glyphColor(), isEnabled());
    if (hasFocus()) {
        // paint() restored the painter on its way out, and its antialiasing went with it.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.8), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the line fills the outermost pixels: from 0.5 to 25.5
        // in a box of 26.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

/*
 * Shows a job status as a coloured capsule, either as a widget or painted straight onto a painter.
 * Both ways share the font, the paddings, the upper-cased text and the static look(), so they stay
 * alike only while these do.
 */
#include "StatusBadge.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace {

QFont badgeFont()
{
    return Fonts::font(9, Fonts::heavy);
}

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 3;

} // namespace

StatusBadge::StatusBadge(JobStatus status, QWidget* parent)
    : CapsuleLabel(badgeFont(), horizontalPadding, verticalPadding, parent), m_status(status)
{
    setText(rawText(status).toUpper());
}

void StatusBadge::setStatus(JobStatus status)
{
    // Stored before the text changes, so that a look() asked for during setText() already gives
    // the new colours.
    m_status = status;
    setText(rawText(status).toUpper());
}

CapsuleLabel::Look StatusBadge::look() const
{
    return look(m_status);
}

QSizeF StatusBadge::size(JobStatus status)
{
    return capsuleSize(badgeFont(), rawText(status).toUpper(), horizontalPadding, verticalPadding);
}

void StatusBadge::paint(QPainter& painter, const QRectF& rect, JobStatus status)
{
    paintCapsule(painter, rect, badgeFont(), rawText(status).toUpper(), look(status));
}

CapsuleLabel::Look StatusBadge::look(JobStatus status)
{
    const QColor colour = Theme::color(status);
    return {colour, Theme::withOpacity(colour, 0.14), Qt::transparent};
}

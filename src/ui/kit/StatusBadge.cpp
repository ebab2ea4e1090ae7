#include "StatusBadge.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

StatusBadge::StatusBadge(JobStatus status, QWidget* parent)
    : CapsuleLabel(Fonts::font(9, Fonts::heavy), 7, 3, parent), m_status(status)
{
    setText(rawText(status).toUpper());
}

void StatusBadge::setStatus(JobStatus status)
{
    m_status = status;
    setText(rawText(status).toUpper());
}

CapsuleLabel::Look StatusBadge::look() const
{
    const QColor colour = Theme::color(m_status);
    return {colour, Theme::withOpacity(colour, 0.14), Qt::transparent};
}

/*
 * Turns a document and the clock's current time into a DocumentBadge and draws its label in a
 * capsule. refresh() stores the badge, while look() derives the colours from it at each call, so a
 * change of theme needs a repaint only. The widget and the static functions share the font, the
 * paddings and lookOf(), which keeps a self-painted row identical to the widget.
 */
#include "DocumentStatusBadge.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "platform/Clock.h"

DocumentStatusBadge::DocumentStatusBadge(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent)
    : CapsuleLabel(badgeFont(), horizontalPadding, verticalPadding, parent), m_document(std::move(document)),
      m_clock(clock)
{
    Theme::repaintOnChange(this);
    refresh();
}

QColor DocumentStatusBadge::colour(DocumentBadge::Colour role)
{
    switch (role) {
    case DocumentBadge::Colour::overdue:
        return QColor(255, 59, 48);
    case DocumentBadge::Colour::muted:
        return Theme::textMuted();
    case DocumentBadge::Colour::accent:
        return Theme::accent();
    case DocumentBadge::Colour::success:
        return Theme::success();
    case DocumentBadge::Colour::refused:
        return QColor::fromRgbF(1.0f, 0.5f, 0.45f);
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new role is not handled.
    return Theme::textMuted();
}

void DocumentStatusBadge::refresh()
{
    // The badge is stored before the text is set, so look() already answers with the new role
    // during setText().
    m_badge = DocumentBadge::of(*m_document, m_clock.now());
    setText(m_badge.label);
}

QFont DocumentStatusBadge::badgeFont()
{
    return Fonts::font(9, Fonts::heavy);
}

CapsuleLabel::Look DocumentStatusBadge::lookOf(const DocumentBadge& badge)
{
    const QColor shade = colour(badge.colour);
    return {shade, Theme::withOpacity(shade, 0.14), Qt::transparent};
}

CapsuleLabel::Look DocumentStatusBadge::look() const
{
    return lookOf(m_badge);
}

QSizeF DocumentStatusBadge::size(const DocumentBadge& badge)
{
    return CapsuleLabel::capsuleSize(badgeFont(), badge.label, horizontalPadding, verticalPadding);
}

void DocumentStatusBadge::paint(QPainter& painter, const QRectF& box, const DocumentBadge& badge)
{
    CapsuleLabel::paintCapsule(painter, box, badgeFont(), badge.label, lookOf(badge));
}

/*
 * Works out a file kind's label, size and colours in static functions that the widget uses as
 * well, so a badge painted without a widget follows the same rules.
 */
#include "FileBadge.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "model/FileKindLabel.h"

namespace {

QFont badgeFont()
{
    return Fonts::font(9, Fonts::heavy);
}

constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 2;

} // namespace

FileBadge::FileBadge(FileKind kind, bool present, QWidget* parent)
    : CapsuleLabel(badgeFont(), horizontalPadding, verticalPadding, parent), m_kind(kind), m_present(present)
{
    setText(label(kind));
}

QString FileBadge::label(FileKind kind)
{
    return fileKindBadge(kind);
}

void FileBadge::setPresent(bool present)
{
    m_present = present;
    // Presence changes the colours but neither the text nor the size, so a repaint is enough
    // without a new layout.
    update();
}

QSizeF FileBadge::size(FileKind kind)
{
    return capsuleSize(badgeFont(), label(kind), horizontalPadding, verticalPadding);
}

void FileBadge::paint(QPainter& painter, const QRectF& rect, FileKind kind, bool present)
{
    paintCapsule(painter, rect, badgeFont(), label(kind), look(kind, present));
}

CapsuleLabel::Look FileBadge::look() const
{
    return look(m_kind, m_present);
}

CapsuleLabel::Look FileBadge::look(FileKind kind, bool present)
{
    // Absence is tested before the kind and outweighs it: two missing files of different kinds
    // differ by their label alone, not by their colours.
    if (!present)
        return {
            Theme::withOpacity(Theme::textMuted(), 0.6), Qt::transparent, Theme::withOpacity(Theme::textMuted(), 0.3)};
    // The colour of a present file whose kind is neither of the two below.
    QColor colour = Theme::textMuted();
    if (kind == FileKind::original)
        colour = Theme::textSecondary();
    else if (kind == FileKind::modified)
        colour = Theme::accent();
    return {colour, Qt::transparent, colour};
}

#include "FileBadge.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "model/FileKindLabel.h"

FileBadge::FileBadge(FileKind kind, bool present, QWidget* parent)
    : CapsuleLabel(Fonts::font(9, Fonts::heavy), 6, 2, parent), m_kind(kind), m_present(present)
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
    update();
}

CapsuleLabel::Look FileBadge::look() const
{
    if (!m_present)
        return {
            Theme::withOpacity(Theme::textMuted(), 0.6), Qt::transparent, Theme::withOpacity(Theme::textMuted(), 0.3)};
    QColor colour = Theme::textMuted();
    if (m_kind == FileKind::original)
        colour = Theme::textSecondary();
    else if (m_kind == FileKind::modified)
        colour = Theme::accent();
    return {colour, Qt::transparent, colour};
}

#include "FileSection.h"

#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace FileSection {

bool available(const EmbeddedViews& views)
{
    return views.fileZone || views.knownFileBanner || views.compareBar;
}

void add(QVBoxLayout& column, const EmbeddedViews& views, const FileOwner& owner, Options options)
{
    if (views.fileZone) {
        const Qt::Alignment zoneAlignment = options.sameHeight ? Qt::Alignment() : Qt::AlignTop;
        // The row is not aligned as a whole: an aligned layout is given its hint's height, not the height that the
        // wrapped lines of its zones need.
        auto* zones = new QHBoxLayout;
        zones->setSpacing(12);
        zones->addWidget(views.fileZone(owner, FileKind::original), 1, zoneAlignment);
        auto* arrow = new QVBoxLayout;
        arrow->addSpacing(40);
        auto* symbol = new SymbolView(QStringLiteral("arrow.right"), Theme::accent, 18);
        symbol->setObjectName(QStringLiteral("filesArrow"));
        arrow->addWidget(symbol);
        arrow->addStretch();
        zones->addLayout(arrow);
        zones->addWidget(views.fileZone(owner, FileKind::modified), 1, zoneAlignment);
        column.addLayout(zones);
    }
    if (views.knownFileBanner)
        column.addWidget(views.knownFileBanner(owner));
    if (views.compareBar)
        column.addWidget(views.compareBar(owner));
    if (views.fileZone && options.otherFiles)
        column.addWidget(views.fileZone(owner, FileKind::other));
}

} // namespace FileSection

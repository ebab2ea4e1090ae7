#include "AppFonts.h"

#include <QDir>
#include <QFontDatabase>

namespace AppFonts {

namespace {

const QString interFolder = QStringLiteral("/usr/share/fonts/opentype/inter");
const QString monoFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu");
const QString symbolFont
    = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

bool addFolder(const QString& folder, const QString& pattern)
{
    bool any = false;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({pattern}, QDir::Files))
        any |= QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0;
    return any;
}

} // namespace

bool load()
{
    static const bool loaded = [] {
        // A family that the system's font configuration already lists comes from these same files: registering them
        // again would only read every one of them a second time at each start.
        const QStringList listed = QFontDatabase::families();
        const bool inter = listed.contains(interFamily) || addFolder(interFolder, QStringLiteral("Inter-*.otf"));
        const bool mono = listed.contains(monoFamily) || addFolder(monoFolder, QStringLiteral("DejaVuSansMono*.ttf"));
        const bool symbols = listed.contains(symbolFamily) || QFontDatabase::addApplicationFont(symbolFont) >= 0;
        return inter && mono && symbols;
    }();
    return loaded;
}

} // namespace AppFonts

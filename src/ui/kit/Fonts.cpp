#include "Fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace Fonts {

namespace {

const QString interFolder = QStringLiteral("/usr/share/fonts/opentype/inter");
const QString symbolFont
    = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

} // namespace

bool load()
{
    static const bool loaded = [] {
        bool inter = false;
        const QStringList files = QDir(interFolder).entryList({QStringLiteral("Inter-*.otf")}, QDir::Files);
        for (const QString& file : files)
            inter |= QFontDatabase::addApplicationFont(QDir(interFolder).filePath(file)) >= 0;
        const bool symbols = QFontDatabase::addApplicationFont(symbolFont) >= 0;
        return inter && symbols;
    }();
    return loaded;
}

QFont font(double size, QFont::Weight weight, bool italic)
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

} // namespace Fonts

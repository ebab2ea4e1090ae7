/*
 * Builds the interface's fonts from the families AppFonts names, sized in whole pixels.
 */
#include "Fonts.h"

#include "platform/AppFonts.h"

#include <QFontDatabase>

namespace Fonts {

bool load()
{
    return AppFonts::load();
}

QFont font(double size, QFont::Weight weight, bool italic)
{
    QFont font(AppFonts::interFamily);
    // Rounded and kept at 1 or more, as Qt rejects a pixel size of zero: 12.6 gives 13, 0.3 gives
    // 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont monospaced(double size, QFont::Weight weight)
{
    QFont font(AppFonts::monoFamily);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

} // namespace Fonts

#include "Fonts.h"

#include "platform/AppFonts.h"

namespace Fonts {

bool load()
{
    return AppFonts::load();
}

QFont font(double size, QFont::Weight weight, bool italic)
{
    QFont font(AppFonts::interFamily);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

} // namespace Fonts

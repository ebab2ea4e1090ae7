/*
 * Turns the branding's optional hex accent into a colour, with a fixed fallback, and builds greys
 * from three equal channels.
 */
#include "PagePalette.h"

#include "account/Branding.h"
#include "platform/HexColor.h"

namespace PagePalette {

QColor accent()
{
    const std::optional<QString>& hex = Branding::shared().accentHex();
    return hex ? HexColor::color(*hex) : QColor::fromRgb(HexColor::productAccent);
}

QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

} // namespace PagePalette

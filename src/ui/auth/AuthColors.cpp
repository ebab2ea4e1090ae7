/*
 * Makes each fixed error red anew at every call, all fully opaque.
 */
#include "AuthColors.h"

namespace AuthColors {

QColor red()
{
    return QColor(255, 69, 58);
}

QColor fieldError()
{
    return QColor::fromRgbF(1.0f, 0.48f, 0.42f);
}

QColor bannerText()
{
    return QColor::fromRgbF(1.0f, 0.6f, 0.55f);
}

} // namespace AuthColors

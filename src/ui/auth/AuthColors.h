#pragma once

#include <QColor>

// The colours of the sign-in screens that the theme does not hold: the error reds.
namespace AuthColors {

QColor red(); // the platform's red, used at an opacity for frames and fills
QColor fieldError(); // the text of a field's error
QColor bannerText(); // the text and symbol of the error banner

} // namespace AuthColors

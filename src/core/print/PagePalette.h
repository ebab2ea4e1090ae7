#pragma once

#include <QColor>

// Colours the printed pages take themselves: the branding's accent (read at each call, so a page drawn later shows
// the accent of that moment) and opaque sRGB grey levels.
namespace PagePalette {

// The branding's accent colour, or the product accent when none is set.
QColor accent();
// An opaque sRGB grey: 0 black, 1 white.
QColor grey(double level);

} // namespace PagePalette

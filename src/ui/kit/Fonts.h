#pragma once

#include <QFont>

// The interface font (Inter) and the symbol font, loaded once at start. Sizes are device-independent pixels, which
// is what a point means on screen.
namespace Fonts {

// Registers the application's fonts (AppFonts). True when all were found.
bool load();

inline constexpr QFont::Weight semibold = QFont::DemiBold;
inline constexpr QFont::Weight heavy = QFont::ExtraBold;

// Inter at that size and weight.
QFont font(double size, QFont::Weight weight = QFont::Normal, bool italic = false);

// The system's fixed-width font at that size and weight, for numbers that line up.
QFont monospaced(double size, QFont::Weight weight = QFont::Normal);

// The size of the platform's third-level title, used by the empty-list placeholder.
inline constexpr double title3Size = 15;

} // namespace Fonts

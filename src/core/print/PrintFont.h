#pragma once

#include <QFont>
#include <QPaintDevice>

// The fonts of the printed pages: Inter for the default design, DejaVu Sans Mono for the monospaced one, sized in
// points. Text is measured on a 72-dpi device without hinting, the metrics the PDF writer itself uses, so that
// one layout unit is one point on the page.
namespace PrintFont {

enum class Design { standard, monospaced };

inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;
inline constexpr QFont::Weight bold = QFont::Bold;
inline constexpr QFont::Weight heavy = QFont::ExtraBold;
inline constexpr QFont::Weight black = QFont::Black;

// The font at a size in points. Every printed font skips shaping: Inter's contextual alternates would otherwise
// turn ":", "—", "→" or "+" into glyphs without a character, which text extraction and copying lose.
QFont font(double points, QFont::Weight weight = regular, bool italic = false, Design design = Design::standard,
    double letterSpacing = 0);

// The 72-dpi device that text is measured on.
QPaintDevice* measureDevice();

} // namespace PrintFont

#pragma once

#include <QColor>
#include <QString>

// Colours written as texts ("#EE5A0E"), as the branding stores and sends them.
namespace HexColor {

// The product's own accent, used when a colour text cannot be read.
inline constexpr quint32 productAccent = 0xEE5A0E;
// The same, as the branding writes it.
inline const QString productAccentText = QStringLiteral("#EE5A0E");

// The colour a text names: every "#" at either end is dropped, the rest read as a hexadecimal number (one leading
// "+", a "-" only before zero), red, green and blue taken from its low 24 bits. An unreadable text gives the
// product accent.
QColor color(const QString& text);

// The text of a colour: "#" and six upper-case hexadecimal digits; opacity is dropped, components outside 0…1 are
// held at the ends, and a colour with no sRGB form gives the product accent.
QString hexString(const QColor& color);

// Relative luminance (0 to 1) of the colour a text names, with the 0.03928 threshold; an unreadable text is black.
double luminance(const QString& text);

// The ink for text and glyphs drawn on the colour a text names: black only when its contrast beats white's by more
// than 1.7 (the switch lies at a luminance of about 0.2487), so mid tones keep white ink.
QColor inkOn(const QString& text);

} // namespace HexColor

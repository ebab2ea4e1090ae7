#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QStringView>

#include <optional>
#include <vector>

class QPainter;

// The symbols of the interface, named as the screens name them ("person.2.fill", "magnifyingglass"), each drawn
// with a glyph of the Material Icons font.
namespace Icons {

struct Symbol {
    const char16_t* name; // the name the screens use
    const char16_t* glyphName; // the glyph's name in the Material Icons font
    char32_t codepoint;
};

// Every symbol the interface knows, in name order.
const std::vector<Symbol>& symbols();

// The glyph of a symbol; none for a name the table does not hold.
std::optional<char32_t> glyph(QStringView name);

// The symbol font at a pixel size.
QFont font(double size);

// Draws the symbol centred in the box, in the colour, at a pixel size. An unknown name draws nothing.
void paint(QPainter& painter, const QRectF& box, QStringView name, const QColor& color, double size);

// The symbol as a square image of that size (transparent around the glyph).
QPixmap pixmap(QStringView name, const QColor& color, double size, qreal devicePixelRatio = 1);
QIcon icon(QStringView name, const QColor& color, double size);

} // namespace Icons

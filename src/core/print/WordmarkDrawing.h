#pragma once

#include "DisplayList.h"
#include "Layout.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPaintDevice;

// The product wordmark: "MERVALON" in black italic in one row, every letter but the last in a colour of the
// caller's, the last in the accent. Drawn the same way on screen and on the printed pages.
namespace WordmarkDrawing {

inline const QString productName = QStringLiteral("MERVALON");
// The software maker's web address, shown on the printed pages of a workshop without its own logo.
inline const QString webAddress = QStringLiteral("www.mervalon.be");

// The wordmark's font at a size in points.
QFont printFont(double size);
// Its size with a font on a device (the italic's last stroke leans past its advance).
QSizeF size(const QFont& font, const QPaintDevice* device);
// Draws it with its top-left corner at a point, centred vertically in a height.
void paint(QPainter& painter, const QFont& font, const QPointF& topLeft, double height, const QColor& color,
    const QColor& accent);
// The same as two texts of a printed page.
void draw(DisplayList& list, const QFont& font, const QPointF& topLeft, const QColor& color, const QColor& accent);
// The wordmark at a size as a node of a printed page, in the branding's accent of the moment it is drawn.
Layout::NodePtr node(double size, const QColor& color);

} // namespace WordmarkDrawing

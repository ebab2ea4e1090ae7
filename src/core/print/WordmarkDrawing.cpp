/*
 * Splits the product name before its last letter so that the two parts can differ in colour, and
 * sets the second where the first one's advance ends. node() measures with the page's measuring
 * device, and its callback later draws through draw() with the same font.
 */
#include "WordmarkDrawing.h"

#include "PagePalette.h"
#include "PrintFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace WordmarkDrawing {

namespace {

QString head()
{
    return productName.chopped(1);
}

QString last()
{
    return productName.right(1);
}

} // namespace

QFont printFont(double size)
{
    return PrintFont::font(size, PrintFont::black, true);
}

QSizeF size(const QFont& font, const QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    // The last letter takes the larger of its advance and its ink's right edge: with an advance of
    // 10 and ink up to 12, 12 is reserved.
    const double width = metrics.horizontalAdvance(head())
        + std::max(metrics.horizontalAdvance(last()), metrics.boundingRect(last()).right());
    return {width, metrics.height()};
}

void paint(QPainter& painter, const QFont& font, const QPointF& topLeft, double height, const QColor& color,
    const QColor& accent)
{
    const QFontMetricsF metrics(font, painter.device());
    // drawText() wants a baseline: with a height of 40, metrics of 30 and an ascent of 24, it lies
    // 5 + 24 = 29 below the top.
    const double baseline = topLeft.y() + (height - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(topLeft.x(), baseline), head());
    painter.setPen(accent);
    painter.drawText(QPointF(topLeft.x() + metrics.horizontalAdvance(head()), baseline), last());
}

void draw(DisplayList& list, const QFont& font, const QPointF& topLeft, const QColor& color, const QColor& accent)
{
    const QFontMetricsF metrics(font, PrintFont::measureDevice());
    const double headWidth = metrics.horizontalAdvance(head());
    list.addText(QRectF(topLeft, QSizeF(headWidth, metrics.height())), head(), font, color, metrics.ascent());
    list.addText(QRectF(topLeft + QPointF(headWidth, 0), QSizeF(metrics.horizontalAdvance(last()), metrics.height())),
        last(), font, accent, metrics.ascent());
}

Layout::NodePtr node(double size, const QColor& color)
{
    const QFont font = printFont(size);
    // Qualified because the parameter size hides the function.
    const QSizeF measured = WordmarkDrawing::size(font, PrintFont::measureDevice());
    return Layout::canvas(measured.width(), measured.height(), [font, color](DisplayList& list, const QRectF& rect) {
        draw(list, font, rect.topLeft(), color, PagePalette::accent());
    });
}

} // namespace WordmarkDrawing

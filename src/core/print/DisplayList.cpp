/*
 * Records texts, shapes and images as items and later replays them on a QPainter. The add methods
 * append; transformFrom and fadeFrom then change the tail of the list, so an index noted before a
 * part was drawn selects that part. paint walks the items in order, so later ones cover earlier
 * ones, and puts each item's own transform before the one the painter came with.
 */
#include "DisplayList.h"

#include "PrintFont.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

// A line with runs to shape, laid out as breakLines measured it: one layout, so the bidirectional order of the
// whole line holds across its runs.
void drawShaped(QPainter& painter, const DisplayList::Item& item)
{
    const QFont font = painter.font();
    QTextLayout layout(item.text, font, painter.device());
    layout.setFormats(PrintFont::shapedRuns(item.text, font));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // From the box's left edge whatever the line's direction, as drawText places it.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e9);
    layout.endLayout();
    if (!line.isValid())
        return;
    // The layout is placed by its top, not its baseline. With a box top of 100, an item ascent of
    // 9 and a line ascent of 11 it starts at 98, so the baseline lands on 109.
    layout.draw(&painter, QPointF(item.box.left(), item.box.top() + item.ascent - line.ascent()));
}

} // namespace

void DisplayList::addText(const QRectF& box, const QString& text, const QFont& font, const QColor& color, double ascent)
{
    Item item;
    item.kind = Item::Kind::text;
    item.box = box;
    item.text = text;
    item.font = font;
    item.color = color;
    item.ascent = ascent;
    items.append(std::move(item));
}

void DisplayList::addShape(const QPainterPath& path, const QColor& fill, const QColor& stroke, double strokeWidth)
{
    Item item;
    item.kind = Item::Kind::shape;
    item.box = path.boundingRect();
    item.path = path;
    item.fill = fill;
    item.stroke = stroke;
    item.strokeWidth = strokeWidth;
    items.append(std::move(item));
}

void DisplayList::addImage(const QRectF& box, const QImage& image, double opacity)
{
    Item item;
    item.kind = Item::Kind::image;
    item.box = box;
    item.image = image;
    item.opacity = opacity;
    items.append(std::move(item));
}

void DisplayList::transformFrom(qsizetype first, const QTransform& transform)
{
    // The new transform multiplies on the right, so it acts after those already there: with nested
    // rotations the inner one applies first.
    for (qsizetype i = first; i < items.size(); ++i)
        items[i].transform = items[i].transform * transform;
}

void DisplayList::fadeFrom(qsizetype first, double opacity)
{
    // Fades multiply: an item at 0.5 faded by 0.5 ends at 0.25.
    for (qsizetype i = first; i < items.size(); ++i)
        items[i].opacity *= opacity;
}

QStringList DisplayList::texts() const
{
    QStringList result;
    for (const Item& item : items)
        if (item.kind == Item::Kind::text)
            result.append(item.text);
    return result;
}

void DisplayList::paint(QPainter& painter) const
{
    const QTransform base = painter.transform();
    // Sizes are points laid out at 72 dpi; on a screen of another density the text keeps its laid-out size.
    const QPaintDevice* device = painter.device();
    // Qt converts points to pixels with the device's density: at 96 dpi a 12 pt font would come
    // out 16 units high, so it is scaled by 72 / 96 to 9 pt, which gives 12.
    const double fontScale = device && device->logicalDpiY() > 0 ? 72.0 / device->logicalDpiY() : 1;
    for (const Item& item : items) {
        painter.setTransform(item.transform * base);
        painter.setOpacity(item.opacity);
        switch (item.kind) {
        case Item::Kind::text:
            if (fontScale != 1) {
                QFont font = item.font;
                font.setPointSizeF(font.pointSizeF() * fontScale);
                painter.setFont(font);
            } else {
                painter.setFont(item.font);
            }
            painter.setPen(item.color);
            if (PrintFont::needsShaping(item.text))
                drawShaped(painter, item);
            else
                painter.drawText(QPointF(item.box.left(), item.box.top() + item.ascent), item.text);
            break;
        case Item::Kind::shape:
            // Brush and pen are both set for each shape, because the painter still holds those of
            // the item before.
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            if (item.stroke.isValid() && item.strokeWidth > 0) {
                QPen pen(item.stroke, item.strokeWidth, Qt::SolidLine, item.cap, item.join);
                pen.setMiterLimit(10);
                painter.setPen(pen);
            } else
                painter.setPen(Qt::NoPen);
            painter.drawPath(item.path);
            break;
        case Item::Kind::image:
            painter.drawImage(item.box, item.image);
            break;
        }
    }
    // The caller gets its transform back and an opacity of 1; pen, brush and font stay as the last
    // items left them.
    painter.setTransform(base);
    painter.setOpacity(1);
}

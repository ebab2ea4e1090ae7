#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class QPainter;

// What a laid-out page draws, in drawing order and in points from the page's top-left corner: texts, shapes and
// images. The PDF renderer and the screen paint it; tests read it to check what a page shows and where.
struct DisplayList {
    struct Item {
        enum class Kind { text, shape, image };
        Kind kind = Kind::text;
        QRectF box; // before the transform
        QTransform transform; // rotation of the item about a centre; identity for most
        double opacity = 1;
        // Text: one line, drawn on the baseline at box.top() + ascent.
        QString text;
        QFont font;
        QColor color;
        double ascent = 0;
        // Shape: a path filled and/or stroked (the stroke centred on the path).
        QPainterPath path;
        QColor fill; // invalid for none
        QColor stroke; // invalid for none
        double strokeWidth = 0;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
        // Image, scaled into box.
        QImage image;

        // The box as it lies on the page, transform applied.
        QRectF pageBox() const { return transform.mapRect(box); }
    };

    QSizeF size;
    QList<Item> items;

    void addText(const QRectF& box, const QString& text, const QFont& font, const QColor& color, double ascent);
    void addShape(
        const QPainterPath& path, const QColor& fill, const QColor& stroke = QColor(), double strokeWidth = 0);
    void addImage(const QRectF& box, const QImage& image, double opacity = 1);

    // Applies a transform to the items from index first on (items drawn by one part of the page).
    void transformFrom(qsizetype first, const QTransform& transform);
    void fadeFrom(qsizetype first, double opacity);

    // The texts in drawing order.
    QStringList texts() const;

    void paint(QPainter& painter) const;
};

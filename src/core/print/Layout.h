#pragma once

#include "DisplayList.h"
#include "PrintFont.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

// A small measure-then-paint layout kit for the printed pages: stacks with spacing and alignment, flexible spaces,
// frames, padding, fills, inner borders, rotation and overlays, and texts with size, weight, italic, monospaced
// design, letter spacing and a line limit. A node is measured for a width offered by its parent, then placed in the
// rectangle its parent gives it, where it adds its items to a display list. Units are points.
namespace Layout {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class HAlign { leading, center, trailing };
enum class VAlign { top, center, bottom, firstBaseline };

class Node {
public:
    virtual ~Node() = default;

    // The node's size when offered this width (infinity asks for its natural size).
    virtual QSizeF measure(double width) const = 0;
    // Draws the node into the rectangle its parent chose.
    virtual void place(const QRectF& rect, DisplayList& list) const = 0;
    // Whether it takes all the width it is offered (a flexible space, a full-width frame or rule).
    virtual bool fillsWidth() const { return false; }
    // Whether it takes the height left over in a vertical stack (a flexible space).
    virtual bool isSpacer() const { return false; }
    // The distance from its top to its first text baseline; its height when it holds no text.
    virtual double firstBaseline(double width) const { return measure(width).height(); }
};

using NodePtr = std::shared_ptr<const Node>;

struct TextStyle {
    double size = 9.5;
    QFont::Weight weight = PrintFont::regular;
    bool italic = false;
    PrintFont::Design design = PrintFont::Design::standard;
    double letterSpacing = 0;
    QColor color = Qt::black;
    int lineLimit = 0; // 0: as many lines as it needs
    bool wraps = true; // false: one line at its natural width whatever is offered
    HAlign alignment = HAlign::leading; // of its lines, inside the width it is given

    QFont font() const { return PrintFont::font(size, weight, italic, design, letterSpacing); }
};

// The lines a text breaks into at a width, with the height of one line.
struct TextLines {
    QStringList lines;
    QList<double> widths;
    double lineHeight = 0;
    double ascent = 0;
};
TextLines breakLines(const QString& text, const TextStyle& style, double width);

NodePtr text(const QString& text, const TextStyle& style);
// A rectangle of a fixed size, or as wide as offered when width is infinity.
NodePtr rect(const QColor& fill, double width, double height, double radius = 0);
NodePtr capsule(const QColor& fill, double width, double height);
NodePtr spacer(double minLength = 0);
// A fixed empty gap.
NodePtr gap(double width, double height);
NodePtr vstack(QList<NodePtr> children, double spacing = 0, HAlign alignment = HAlign::leading);
NodePtr hstack(QList<NodePtr> children, double spacing = 8, VAlign alignment = VAlign::center);
// The image scaled to fit within the box with its aspect ratio, placed by alignment.
NodePtr image(const QImage& image, double maxWidth, double maxHeight, HAlign alignment = HAlign::leading);
// Something drawn by a function into the rectangle it gets; infinity as width takes what is offered.
NodePtr canvas(double width, double height, std::function<void(DisplayList&, const QRectF&)> draw);

NodePtr padding(NodePtr child, const QMarginsF& margins);
NodePtr padding(NodePtr child, double all);

struct FrameStyle {
    double width = -1; // fixed width; -1 for the child's
    double minWidth = 0;
    double maxWidth = -1; // infinity: as wide as offered
    double height = -1;
    HAlign alignment = HAlign::leading;
};
NodePtr frame(NodePtr child, const FrameStyle& style);
// As wide as offered, the child placed by alignment.
NodePtr fullWidth(NodePtr child, HAlign alignment = HAlign::leading);

// A rounded rectangle filled behind the child, over the child's whole rectangle.
NodePtr background(NodePtr child, const QColor& fill, double radius = 0, double opacity = 1);
// A rounded rectangle stroked inside the child's rectangle.
NodePtr border(NodePtr child, const QColor& color, double lineWidth, double radius = 0, double opacity = 1);
// The child turned by degrees counter-clockwise about its centre; its layout size is unchanged.
NodePtr rotated(NodePtr child, double degreesCounterClockwise);
// Another node drawn over the child, placed inside the child's rectangle by alignment and moved by offset.
NodePtr overlay(NodePtr child, NodePtr over, HAlign alignment, VAlign vertical, QPointF offset = {});

// The path of a rounded rectangle; continuous corners are drawn as circular ones.
QPainterPath roundedRect(const QRectF& rect, double radius);

} // namespace Layout

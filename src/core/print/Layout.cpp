/*
 * Implements the layout nodes, the functions that create them and the line breaking behind texts.
 * Layout runs in two passes: measure reports a size for an offered width, then place works out
 * positions inside the rectangle it is given and appends drawing items to the shared display list.
 * Containers measure their children again while placing, so nothing has to be carried over from
 * the first pass; only a text node keeps a result, its last line breaks. Item order in the list
 * matters: fills go in before the child, borders and overlays after it, and fades and turns start
 * at a remembered index.
 */
#include "Layout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Layout {

namespace {

// Gives the left edge of an inner box within an outer one. For an outer box at 0 that is 100 wide
// and an inner one 40 wide, the result is 0, 30 or 60. An inner box wider than the outer one
// sticks out on both sides when centred and on the left when trailing.
double alignedX(HAlign alignment, double outerLeft, double outerWidth, double innerWidth)
{
    switch (alignment) {
    case HAlign::leading:
        return outerLeft;
    case HAlign::center:
        return outerLeft + (outerWidth - innerWidth) / 2;
    case HAlign::trailing:
        return outerLeft + outerWidth - innerWidth;
    }
    return outerLeft;
}

// A text broken into lines for the width it gets. Measuring, placing and baselines all go through
// linesFor, so they agree as long as the width is the same.
class TextNode final : public Node {
public:
    TextNode(QString text, TextStyle style) : m_text(std::move(text)), m_style(std::move(style)) { }

    // Reports the widest line rather than the offered width, so a short text takes only the room
    // it needs. An empty text has no lines and takes no room at all, not even one line's height.
    QSizeF measure(double width) const override
    {
        const TextLines& lines = linesFor(width);
        if (lines.lines.isEmpty())
            return {};
        const double widest = *std::max_element(lines.widths.begin(), lines.widths.end());
        return {widest, lines.lineHeight * double(lines.lines.size())};
    }

    void place(const QRectF& rect, DisplayList& list) const override
    {
        const TextLines& lines = linesFor(rect.width());
        const QFont font = m_style.font();
        for (qsizetype i = 0; i < lines.lines.size(); ++i) {
            // Lines are aligned one by one, which lets a centred paragraph have lines of different
            // lengths.
            const double x = alignedX(m_style.alignment, rect.left(), rect.width(), lines.widths[i]);
            const QRectF box(x, rect.top() + lines.lineHeight * double(i), lines.widths[i], lines.lineHeight);
            list.addText(box, lines.lines[i], font, m_style.color, lines.ascent);
        }
    }

    double firstBaseline(double width) const override
    {
        const TextLines& lines = linesFor(width);
        return lines.lines.isEmpty() ? 0 : lines.ascent;
    }

private:
    // Breaks the text again only when the width differs from the last one used. A text that does
    // not wrap is broken at infinity whatever is offered, so its first result stays valid. The
    // returned reference points into the cache, and its contents change at the next call with
    // another width.
    const TextLines& linesFor(double width) const
    {
        const double used = m_style.wraps ? width : infinity;
        if (!m_cached || m_cachedWidth != used) {
            m_cache = breakLines(m_text, m_style, used);
            m_cachedWidth = used;
            m_cached = true;
        }
        return m_cache;
    }

    QString m_text;
    TextStyle m_style;
    // Mutable because the const measuring and placing methods fill the cache on demand.
    mutable bool m_cached = false;
    mutable double m_cachedWidth = 0;
    mutable TextLines m_cache;
};

// A filled rectangle whose infinite width means as wide as offered. When asked for its natural
// size, such a rectangle reports width 0, so it sets no minimum in a horizontal stack and simply
// receives a share of what is left.
class RectNode final : public Node {
public:
    RectNode(QColor fill, double width, double height, double radius)
        : m_fill(fill), m_width(width), m_height(height), m_radius(radius)
    {
    }

    QSizeF measure(double width) const override
    {
        if (fillsWidth())
            return {std::isfinite(width) ? width : 0, m_height};
        return {m_width, m_height};
    }
    void place(const QRectF& rect, DisplayList& list) const override
    {
        const QRectF box(rect.left(), rect.top(), fillsWidth() ? rect.width() : m_width, m_height);
        list.addShape(roundedRect(box, m_radius), m_fill);
    }
    bool fillsWidth() const override { return std::isinf(m_width); }

private:
    QColor m_fill;
    double m_width;
    double m_height;
    double m_radius;
};

// An invisible flexible space. It reports its minimum in both directions because it does not know
// which stack holds it; a vertical stack uses only the height and a horizontal one only the width.
class SpacerNode final : public Node {
public:
    explicit SpacerNode(double minLength) : m_min(minLength) { }
    QSizeF measure(double) const override { return {m_min, m_min}; }
    void place(const QRectF&, DisplayList&) const override { }
    bool fillsWidth() const override { return true; }
    bool isSpacer() const override { return true; }

private:
    double m_min;
};

// Unlike a spacer, it does not stretch, so stacks treat it as an ordinary child of fixed size.
class GapNode final : public Node {
public:
    GapNode(double width, double height) : m_size(width, height) { }
    QSizeF measure(double) const override { return m_size; }
    void place(const QRectF&, DisplayList&) const override { }

private:
    QSizeF m_size;
};

class VStackNode final : public Node {
public:
    VStackNode(QList<NodePtr> children, double spacing, HAlign alignment)
        : m_children(std::move(children)), m_spacing(spacing), m_alignment(alignment)
    {
    }

    // Adds up the heights, with spacers at their minimum and spacing on both sides of them as for
    // other children. A child that fills the width widens the stack to the whole offer, but only
    // when that offer is finite.
    QSizeF measure(double width) const override
    {
        double w = 0;
        double h = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const NodePtr& child = m_children[i];
            const QSizeF size = child->measure(width);
            if (!child->isSpacer())
                w = std::max(w, child->fillsWidth() && std::isfinite(width) ? width : size.width());
            h += size.height() + (i > 0 ? m_spacing : 0);
        }
        return {w, h};
    }

    // Places children from top to bottom. Height beyond the natural one is shared equally among
    // the spacers: with a rectangle 100 high, a natural height of 60 and two spacers, each grows
    // by 20. Without spacers the extra stays empty at the bottom, and when the rectangle is too
    // low the children keep their heights and run past it.
    void place(const QRectF& rect, DisplayList& list) const override
    {
        const double natural = measure(rect.width()).height();
        const auto spacers = std::count_if(
            m_children.begin(), m_children.end(), [](const NodePtr& child) { return child->isSpacer(); });
        const double extra = spacers > 0 ? std::max(0.0, rect.height() - natural) / double(spacers) : 0;
        double y = rect.top();
        for (const NodePtr& child : m_children) {
            const QSizeF size = child->measure(rect.width());
            if (child->isSpacer()) {
                y += size.height() + extra + m_spacing;
                continue;
            }
            // The width is capped at the stack's own, so a child with a larger natural width is
            // placed in a narrower rectangle.
            const double w = child->fillsWidth() ? rect.width() : std::min(size.width(), rect.width());
            const double x = alignedX(m_alignment, rect.left(), rect.width(), w);
            child->place(QRectF(x, y, w, size.height()), list);
            y += size.height() + m_spacing;
        }
    }

    // Spacers are left out because here they stretch downwards; counting them would make a column
    // with a spacer claim the full width in a horizontal stack.
    bool fillsWidth() const override
    {
        return std::any_of(m_children.begin(), m_children.end(),
            [](const NodePtr& child) { return !child->isSpacer() && child->fillsWidth(); });
    }

    // Uses the first child that is not a spacer, moved down by the spacers above it at their
    // minimum length. A stack with only spacers falls back to its height.
    double firstBaseline(double width) const override
    {
        double y = 0;
        for (const NodePtr& child : m_children) {
            if (!child->isSpacer())
                return y + child->firstBaseline(width);
            y += child->measure(width).height() + m_spacing;
        }
        return measure(width).height();
    }

private:
    QList<NodePtr> m_children;
    double m_spacing;
    HAlign m_alignment;
};

// A row of children. Its measuring, placing and baseline methods all start from arrange, which
// decides widths first and heights afterwards.
class HStackNode final : public Node {
public:
    HStackNode(QList<NodePtr> children, double spacing, VAlign alignment)
        : m_children(std::move(children)), m_spacing(spacing), m_alignment(alignment)
    {
    }

    QSizeF measure(double width) const override
    {
        const Arrangement arrangement = arrange(width);
        return {arrangement.width, arrangement.height};
    }

    // Vertical alignment works within the row's own height, not the rectangle's, so in a taller
    // rectangle the row stays at the top. With firstBaseline, a child whose baseline is at 9 in a
    // row whose baseline is at 20 moves down by 11.
    void place(const QRectF& rect, DisplayList& list) const override
    {
        const Arrangement arrangement = arrange(rect.width());
        double x = rect.left();
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const double w = arrangement.widths[i];
            const double h = arrangement.heights[i];
            double y = rect.top();
            switch (m_alignment) {
            case VAlign::top:
                break;
            case VAlign::center:
                y += (arrangement.height - h) / 2;
                break;
            case VAlign::bottom:
                y += arrangement.height - h;
                break;
            case VAlign::firstBaseline:
                y += arrangement.baseline - arrangement.baselines[i];
                break;
            }
            if (!m_children[i]->isSpacer())
                m_children[i]->place(QRectF(x, y, w, h), list);
            x += w + m_spacing;
        }
    }

    bool fillsWidth() const override
    {
        return std::any_of(
            m_children.begin(), m_children.end(), [](const NodePtr& child) { return child->fillsWidth(); });
    }

    // For the other alignments, takes the highest baseline among the children after their vertical
    // shift, starting from the row height, which is also the answer when there are only spacers.
    double firstBaseline(double width) const override
    {
        const Arrangement arrangement = arrange(width);
        if (m_alignment == VAlign::firstBaseline)
            return arrangement.baseline;
        double best = arrangement.height;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            if (m_children[i]->isSpacer())
                continue;
            double top = 0;
            if (m_alignment == VAlign::center)
                top = (arrangement.height - arrangement.heights[i]) / 2;
            else if (m_alignment == VAlign::bottom)
                top = arrangement.height - arrangement.heights[i];
            best = std::min(best, top + arrangement.baselines[i]);
        }
        return best;
    }

private:
    // The result of arranging a row, with one entry per child in the three lists. Spacers keep
    // height and baseline 0.
    struct Arrangement {
        QList<double> widths;
        QList<double> heights;
        QList<double> baselines;
        double width = 0;
        double height = 0;
        // Set only for firstBaseline alignment; it stays 0 for the others.
        double baseline = 0;
    };

    // Shares out the width in order: children of fixed width get their natural size, the widest
    // one shrinks if they do not fit, and flexible children divide the rest. Heights come last
    // because a text that became narrower can need more lines. With width 200, spacing 10, texts
    // of 50 and 30 and one spacer between them, spacing takes 20, the texts 80 and the spacer 100.
    Arrangement arrange(double width) const
    {
        Arrangement result;
        const qsizetype count = m_children.size();
        result.widths.resize(count);
        result.heights.resize(count);
        result.baselines.resize(count);
        const double spacing = count > 1 ? m_spacing * double(count - 1) : 0;
        const bool bounded = std::isfinite(width);
        double fixed = 0;
        qsizetype flexible = 0;
        qsizetype widest = -1;
        for (qsizetype i = 0; i < count; ++i) {
            if (m_children[i]->fillsWidth()) {
                ++flexible;
                continue;
            }
            // The offer is the whole width less the spacing, not a share of it, so siblings do not
            // limit one another until the total is known.
            result.widths[i] = m_children[i]->measure(bounded ? std::max(0.0, width - spacing) : infinity).width();
            fixed += result.widths[i];
            // The strict comparison makes the first of several equally wide children the one that
            // gives up width.
            if (widest < 0 || result.widths[i] > result.widths[widest])
                widest = i;
        }
        // With width 100, spacing 10 and children of 70 and 40, the first drops to 50. Only one
        // child shrinks and it stops at 0, so the row can still exceed its width when the others
        // alone are too wide. The minimums of flexible children are not counted here.
        if (bounded && widest >= 0 && fixed + spacing > width) {
            // Too wide: the widest part gives up what is missing (a text then wraps).
            const double others = fixed - result.widths[widest];
            result.widths[widest] = std::max(0.0, width - spacing - others);
            fixed = others + result.widths[widest];
        }
        const double leftover = bounded ? std::max(0.0, width - spacing - fixed) : 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (!m_children[i]->fillsWidth())
                continue;
            // Measuring at infinity yields a spacer's minimum length or the natural width of what
            // a full-width frame holds. An equal share below that minimum is raised to it, which
            // can make the row wider than offered.
            const double minimum = m_children[i]->measure(infinity).width();
            result.widths[i] = std::max(minimum, bounded ? leftover / double(flexible) : minimum);
        }
        double total = spacing;
        double above = 0;
        double below = 0;
        for (qsizetype i = 0; i < count; ++i) {
            total += result.widths[i];
            if (m_children[i]->isSpacer())
                continue;
            const double h = m_children[i]->measure(result.widths[i]).height();
            result.heights[i] = h;
            result.baselines[i] = m_children[i]->firstBaseline(result.widths[i]);
            result.height = std::max(result.height, h);
            above = std::max(above, result.baselines[i]);
            below = std::max(below, h - result.baselines[i]);
        }
        // Aligning baselines can make the row higher than its tallest child. A child 30 high with
        // its baseline at 20 and another 25 high with its baseline at 9 need 20 above and 16
        // below, so 36.
        if (m_alignment == VAlign::firstBaseline) {
            result.height = above + below;
            result.baseline = above;
        }
        // A flexible child makes the row claim at least the whole offer; otherwise it reports just
        // the width it uses.
        result.width = bounded && flexible > 0 ? std::max(total, width) : total;
        return result;
    }

    QList<NodePtr> m_children;
    double m_spacing;
    VAlign m_alignment;
};

// An image scaled into a box without distortion.
class ImageNode final : public Node {
public:
    ImageNode(QImage image, double maxWidth, double maxHeight, HAlign alignment)
        : m_image(std::move(image)), m_maxWidth(maxWidth), m_maxHeight(maxHeight), m_alignment(alignment)
    {
    }

    // With a finite offer it claims the box's width rather than the image's, which leaves room for
    // the alignment in place. A 200 by 100 image in a 300 by 100 box measures 300 wide and, when
    // centred, is drawn 50 from the left.
    QSizeF measure(double width) const override
    {
        const QSizeF fitted = fit(std::min(width, m_maxWidth));
        return {std::isfinite(width) ? std::min(width, m_maxWidth) : fitted.width(), fitted.height()};
    }

    void place(const QRectF& rect, DisplayList& list) const override
    {
        const QSizeF fitted = fit(std::min(rect.width(), m_maxWidth));
        const double x = alignedX(m_alignment, rect.left(), rect.width(), fitted.width());
        list.addImage(QRectF(QPointF(x, rect.top()), fitted), m_image);
    }

private:
    // The smaller of the two ratios keeps both sides inside the box. It can be above 1, so a small
    // image is enlarged. A null image gets an empty size, which also avoids dividing by zero.
    QSizeF fit(double maxWidth) const
    {
        if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
            return {};
        const double scale = std::min(maxWidth / m_image.width(), m_maxHeight / m_image.height());
        return {m_image.width() * scale, m_image.height() * scale};
    }

    QImage m_image;
    double m_maxWidth;
    double m_maxHeight;
    HAlign m_alignment;
};

// Hands a rectangle to a drawing function that adds items itself. The height passed on is the
// node's own, whatever the parent's rectangle, and the function must not be empty, as calling an
// empty std::function throws.
class CanvasNode final : public Node {
public:
    CanvasNode(double width, double height, std::function<void(DisplayList&, const QRectF&)> draw)
        : m_width(width), m_height(height), m_draw(std::move(draw))
    {
    }
    QSizeF measure(double width) const override
    {
        if (fillsWidth())
            return {std::isfinite(width) ? width : 0, m_height};
        return {m_width, m_height};
    }
    void place(const QRectF& rect, DisplayList& list) const override
    {
        m_draw(list, QRectF(rect.topLeft(), QSizeF(fillsWidth() ? rect.width() : m_width, m_height)));
    }
    bool fillsWidth() const override { return std::isinf(m_width); }

private:
    double m_width;
    double m_height;
    std::function<void(DisplayList&, const QRectF&)> m_draw;
};

// Empty margins around a child. The child is offered what remains between them, never less than 0,
// and its baseline moves down by the top margin.
class PaddingNode final : public Node {
public:
    PaddingNode(NodePtr child, QMarginsF margins) : m_child(std::move(child)), m_margins(margins) { }
    QSizeF measure(double width) const override
    {
        const double horizontal = m_margins.left() + m_margins.right();
        const QSizeF size = m_child->measure(std::isfinite(width) ? std::max(0.0, width - horizontal) : width);
        // A filling child already takes all that is left between the margins, so the padded node
        // takes the full offer.
        const double w = m_child->fillsWidth() && std::isfinite(width) ? width : size.width() + horizontal;
        return {w, size.height() + m_margins.top() + m_margins.bottom()};
    }
    void place(const QRectF& rect, DisplayList& list) const override
    {
        m_child->place(rect.marginsRemoved(m_margins), list);
    }
    bool fillsWidth() const override { return m_child->fillsWidth(); }
    double firstBaseline(double width) const override
    {
        return m_margins.top() + m_child->firstBaseline(width - m_margins.left() - m_margins.right());
    }

private:
    NodePtr m_child;
    QMarginsF m_margins;
};

// Gives a child a fixed, minimum or maximum size. A negative width, maxWidth or height means
// unset, and a fixed width takes precedence over the minimum and over filling.
class FrameNode final : public Node {
public:
    FrameNode(NodePtr child, FrameStyle style) : m_child(std::move(child)), m_style(style) { }

    QSizeF measure(double width) const override
    {
        const double offered = innerOffer(width);
        const QSizeF child = m_child->measure(offered);
        double w = 0;
        if (m_style.width >= 0)
            w = m_style.width;
        else if (fillsWidth())
            w = std::isfinite(width) ? width : std::max(m_style.minWidth, child.width());
        else
            w = std::max(m_style.minWidth, child.width());
        return {w, m_style.height >= 0 ? m_style.height : child.height()};
    }

    // Alignment is horizontal only; vertically the child is centred, so one 20 high in a frame 40
    // high starts at 10. A child taller than the frame sticks out equally above and below.
    void place(const QRectF& rect, DisplayList& list) const override
    {
        // The outer minimum matters when a fixed width is larger than the rectangle received: the
        // child is then measured for the room that really exists.
        const QSizeF child = m_child->measure(std::min(rect.width(), innerOffer(rect.width())));
        const double w = m_child->fillsWidth() ? rect.width() : std::min(child.width(), rect.width());
        const double x = alignedX(m_style.alignment, rect.left(), rect.width(), w);
        const double y = rect.top() + (rect.height() - child.height()) / 2;
        m_child->place(QRectF(x, y, w, child.height()), list);
    }

    // Depends on the frame's own maxWidth alone; a filling child does not make the frame flexible
    // in a row.
    bool fillsWidth() const override { return std::isinf(m_style.maxWidth); }

    // Repeats the vertical centring of place, so that rows aligned on baselines match what is
    // drawn.
    double firstBaseline(double width) const override
    {
        const QSizeF child = m_child->measure(innerOffer(width));
        const double h = m_style.height >= 0 ? m_style.height : child.height();
        return (h - child.height()) / 2 + m_child->firstBaseline(innerOffer(width));
    }

private:
    // The width the child may use. A finite maxWidth caps the offer, while an infinite one passes
    // it on unchanged.
    double innerOffer(double width) const
    {
        if (m_style.width >= 0)
            return m_style.width;
        if (m_style.maxWidth >= 0 && std::isfinite(m_style.maxWidth))
            return std::min(width, m_style.maxWidth);
        return width;
    }

    NodePtr m_child;
    FrameStyle m_style;
};

// A fill or an outline that takes its size, flexibility and baseline from the child, so adding one
// does not move anything.
class DecorationNode final : public Node {
public:
    enum class Kind { background, border };
    DecorationNode(NodePtr child, Kind kind, QColor color, double lineWidth, double radius, double opacity)
        : m_child(std::move(child)), m_kind(kind), m_color(color), m_lineWidth(lineWidth), m_radius(radius),
          m_opacity(opacity)
    {
    }
    QSizeF measure(double width) const override { return m_child->measure(width); }
    void place(const QRectF& rect, DisplayList& list) const override
    {
        if (m_kind == Kind::background) {
            const qsizetype first = list.items.size();
            list.addShape(roundedRect(rect, m_radius), m_color);
            // Fading happens before the child adds its items, so the opacity applies to the fill
            // and not to the content.
            list.fadeFrom(first, m_opacity);
            m_child->place(rect, list);
            return;
        }
        // The child goes first so that the outline lies on top of it.
        m_child->place(rect, list);
        const qsizetype first = list.items.size();
        // A stroke is centred on its path, so the path moves inwards by half the line width to
        // keep the line inside the rectangle. With a width of 2 and a radius of 6, the inset is 1
        // and the path's radius 5, which leaves the outer edge at 6.
        const double half = m_lineWidth / 2;
        list.addShape(roundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, m_radius - half)), QColor(),
            m_color, m_lineWidth);
        list.fadeFrom(first, m_opacity);
    }
    bool fillsWidth() const override { return m_child->fillsWidth(); }
    double firstBaseline(double width) const override { return m_child->firstBaseline(width); }

private:
    NodePtr m_child;
    Kind m_kind;
    QColor m_color;
    double m_lineWidth;
    double m_radius;
    double m_opacity;
};

// Turns what the child draws while its measured size stays the unrotated one, so turned content
// can reach over its neighbours.
class RotatedNode final : public Node {
public:
    RotatedNode(NodePtr child, double degrees) : m_child(std::move(child)), m_degrees(degrees) { }
    QSizeF measure(double width) const override { return m_child->measure(width); }
    void place(const QRectF& rect, DisplayList& list) const override
    {
        // Remembered before the child draws, so that items already in the list are not turned with
        // it.
        const qsizetype first = list.items.size();
        m_child->place(rect, list);
        const QPointF centre = rect.center();
        // Qt turns clockwise for positive angles on a page whose y axis points down.
        list.transformFrom(first,
            QTransform().translate(centre.x(), centre.y()).rotate(-m_degrees).translate(-centre.x(), -centre.y()));
    }
    bool fillsWidth() const override { return m_child->fillsWidth(); }
    double firstBaseline(double width) const override { return m_child->firstBaseline(width); }

private:
    NodePtr m_child;
    double m_degrees;
};

// Draws a second node on top of a child. Only the child counts for size and baseline; the second
// node may extend past it, and offset is added after alignment. A vertical alignment of
// firstBaseline behaves like top here.
class OverlayNode final : public Node {
public:
    OverlayNode(NodePtr child, NodePtr over, HAlign alignment, VAlign vertical, QPointF offset)
        : m_child(std::move(child)), m_over(std::move(over)), m_alignment(alignment), m_vertical(vertical),
          m_offset(offset)
    {
    }
    QSizeF measure(double width) const override { return m_child->measure(width); }
    void place(const QRectF& rect, DisplayList& list) const override
    {
        m_child->place(rect, list);
        const QSizeF size = m_over->measure(rect.width());
        const double w = m_over->fillsWidth() ? rect.width() : size.width();
        const double x = alignedX(m_alignment, rect.left(), rect.width(), w);
        double y = rect.top();
        if (m_vertical == VAlign::center)
            y += (rect.height() - size.height()) / 2;
        else if (m_vertical == VAlign::bottom)
            y += rect.height() - size.height();
        m_over->place(QRectF(QPointF(x, y) + m_offset, QSizeF(w, size.height())), list);
    }
    bool fillsWidth() const override { return m_child->fillsWidth(); }
    double firstBaseline(double width) const override { return m_child->firstBaseline(width); }

private:
    NodePtr m_child;
    NodePtr m_over;
    HAlign m_alignment;
    VAlign m_vertical;
    QPointF m_offset;
};

} // namespace

// Breaks a text into lines paragraph by paragraph, splitting at newlines. Line height and ascent
// are filled in even for an empty text, which yields no lines. Text beyond the line limit is
// dropped without an ellipsis.
TextLines breakLines(const QString& text, const TextStyle& style, double width)
{
    TextLines result;
    const QFont font = style.font();
    const QFontMetricsF metrics(font, PrintFont::measureDevice());
    result.lineHeight = metrics.lineSpacing();
    result.ascent = metrics.ascent();
    if (text.isEmpty())
        return result;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (style.lineLimit > 0 && result.lines.size() >= style.lineLimit)
            break;
        // Keeps a blank line for consecutive newlines: a text of two words with an empty paragraph
        // between them gives three lines, the middle one of width 0.
        if (paragraph.isEmpty()) {
            result.lines.append(QString());
            result.widths.append(0);
            continue;
        }
        QTextLayout layout(paragraph, font, PrintFont::measureDevice());
        if (PrintFont::needsShaping(paragraph))
            layout.setFormats(PrintFont::shapedRuns(paragraph, font));
        QTextOption option;
        // A word too long for the width is split inside rather than left to overflow. Without a
        // finite width only newlines break the text.
        option.setWrapMode(std::isfinite(width) ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A row can shrink a text to width 0, so at least 1 is used. The large number stands
            // in for infinity, giving the unwrapped line a finite width.
            line.setLineWidth(std::isfinite(width) ? std::max(1.0, width) : 1e9);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // The spaces at a break belong to the line before it and are not drawn.
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            result.lines.append(part);
            result.widths.append(line.naturalTextWidth());
            // Leaves only the inner loop, so endLayout still runs; the check at the top of the
            // outer loop then stops the remaining paragraphs.
            if (style.lineLimit > 0 && result.lines.size() >= style.lineLimit)
                break;
        }
        layout.endLayout();
    }
    return result;
}

NodePtr text(const QString& value, const TextStyle& style)
{
    return std::make_shared<TextNode>(value, style);
}

NodePtr rect(const QColor& fill, double width, double height, double radius)
{
    return std::make_shared<RectNode>(fill, width, height, radius);
}

// A radius of half the height makes the ends semicircles when the shape is at least as wide as it
// is high.
NodePtr capsule(const QColor& fill, double width, double height)
{
    return std::make_shared<RectNode>(fill, width, height, height / 2);
}

NodePtr spacer(double minLength)
{
    return std::make_shared<SpacerNode>(minLength);
}

NodePtr gap(double width, double height)
{
    return std::make_shared<GapNode>(width, height);
}

NodePtr vstack(QList<NodePtr> children, double spacing, HAlign alignment)
{
    return std::make_shared<VStackNode>(std::move(children), spacing, alignment);
}

NodePtr hstack(QList<NodePtr> children, double spacing, VAlign alignment)
{
    return std::make_shared<HStackNode>(std::move(children), spacing, alignment);
}

NodePtr image(const QImage& value, double maxWidth, double maxHeight, HAlign alignment)
{
    return std::make_shared<ImageNode>(value, maxWidth, maxHeight, alignment);
}

NodePtr canvas(double width, double height, std::function<void(DisplayList&, const QRectF&)> draw)
{
    return std::make_shared<CanvasNode>(width, height, std::move(draw));
}

NodePtr padding(NodePtr child, const QMarginsF& margins)
{
    return std::make_shared<PaddingNode>(std::move(child), margins);
}

NodePtr padding(NodePtr child, double all)
{
    return padding(std::move(child), QMarginsF(all, all, all, all));
}

NodePtr frame(NodePtr child, const FrameStyle& style)
{
    return std::make_shared<FrameNode>(std::move(child), style);
}

// The infinite maximum is what makes the frame report that it fills the width; the child keeps its
// own width unless it fills too.
NodePtr fullWidth(NodePtr child, HAlign alignment)
{
    return frame(std::move(child), FrameStyle{.maxWidth = infinity, .alignment = alignment});
}

// The line width of 0 is only a placeholder, since a background does not read it.
NodePtr background(NodePtr child, const QColor& fill, double radius, double opacity)
{
    return std::make_shared<DecorationNode>(
        std::move(child), DecorationNode::Kind::background, fill, 0, radius, opacity);
}

NodePtr border(NodePtr child, const QColor& color, double lineWidth, double radius, double opacity)
{
    return std::make_shared<DecorationNode>(
        std::move(child), DecorationNode::Kind::border, color, lineWidth, radius, opacity);
}

NodePtr rotated(NodePtr child, double degreesCounterClockwise)
{
    return std::make_shared<RotatedNode>(std::move(child), degreesCounterClockwise);
}

NodePtr overlay(NodePtr child, NodePtr over, HAlign alignment, VAlign vertical, QPointF offset)
{
    return std::make_shared<OverlayNode>(std::move(child), std::move(over), alignment, vertical, offset);
}

// A radius of 0 or less gives square corners, which border relies on when half the line width uses
// up the whole radius.
QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

} // namespace Layout

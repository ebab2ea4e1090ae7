#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

// The item QLayout makes keeps the widget's hints and its heights for a few widths until the widget changes: a
// line of text is then laid out once, not at every pass of the layouts above.
void FlowLayout::addWidget(QWidget* widget, Qt::Alignment alignment)
{
    QLayout::addWidget(widget);
    m_items.last()->setAlignment(alignment);
    invalidate();
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    QLayout::addWidget(widget);
    m_items.move(m_items.size() - 1, qBound(0, index, int(m_items.size()) - 1));
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    if (width != m_heightWidth) {
        m_height = arrange(QRect(0, 0, width, 0), false);
        m_heightWidth = width;
    }
    return m_height;
}

void FlowLayout::invalidate()
{
    m_heightWidth = -1;
    QLayout::invalidate();
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as its widest item: everything else goes to other lines.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = qMax(height, hint.height());
        ++shown;
    }
    if (shown > 1)
        width += (shown - 1) * m_horizontal;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    // Each item is measured once: its size hint and height for its width may lay out text.
    struct Placed {
        QLayoutItem* item;
        int width;
        int height;
    };
    struct Line {
        QList<Placed> items;
        int height = 0;
    };
    QList<Line> lines(1);
    int x = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize minimum = item->minimumSize();
        const QSize hint = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(minimum);
        const int start = lines.last().items.isEmpty() ? 0 : x + m_horizontal;
        if (!lines.last().items.isEmpty() && start + hint.width() > area.width()) {
            lines.append(Line());
            x = 0;
        } else {
            x = start;
        }
        x += hint.width();
        // Alone on its line an item gives way down to its minimum (an elided title).
        const int width = qMax(minimum.width(), qMin(hint.width(), area.width()));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        lines.last().items.append({item, width, height});
        lines.last().height = qMax(lines.last().height, height);
    }
    int y = area.top();
    bool first = true;
    for (const Line& line : std::as_const(lines)) {
        if (line.items.isEmpty())
            continue;
        if (!first)
            y += m_vertical;
        first = false;
        if (place) {
            int left = area.left();
            for (const Placed& placed : line.items) {
                int at = left;
                // The right-aligned last item of a line ends it at the right edge.
                if (placed.item == line.items.last().item && line.items.size() > 1
                    && (placed.item->alignment() & Qt::AlignRight))
                    at = qMax(left, area.right() + 1 - placed.width);
                placed.item->setGeometry(QRect(at, y, placed.width, placed.height));
                left = at + placed.width + m_horizontal;
            }
        }
        y += line.height;
    }
    return y - area.top() + margins.top() + margins.bottom();
}

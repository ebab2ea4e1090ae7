#include "PhotoGrid.h"

#include "photos/PhotoTile.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr int gap = 8;

} // namespace

PhotoGrid::PhotoGrid(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(gap);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(false);
    setAcceptDrops(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCursor(Qt::PointingHandCursor);
    // The list puts its spacing before the first tile too: the viewport starts that much earlier, so the tiles
    // line up with the album's leading edge.
    setViewportMargins(-gap, -gap, 0, 0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

bool PhotoGrid::isShowing(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount() || !viewport()->isVisible())
        return false;
    return shownArea().intersects(visualRect(model()->index(row, 0)));
}

// The part of the viewport inside every enclosing widget, up to the window. Asked for each waiting thumbnail and
// while scrolling, so it only clips rectangles: the widget's visible region also subtracts every opaque sibling
// on the way up, which costs milliseconds in a deep window.
QRect PhotoGrid::shownArea() const
{
    const QWidget* inner = viewport();
    QRect area = inner->rect();
    QPoint offset;
    for (const QWidget* child = inner; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
        offset += child->pos();
        area &= child->parentWidget()->rect().translated(-offset);
    }
    return area;
}

bool PhotoGrid::hasHeightForWidth() const
{
    return true;
}

int PhotoGrid::heightForWidth(int width) const
{
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0)
        return 0;
    const int columns = std::max(1, width / (PhotoTile::size.width() + gap));
    const int rows = (count + columns - 1) / columns;
    return rows * (PhotoTile::size.height() + gap) - gap;
}

QSize PhotoGrid::sizeHint() const
{
    const int width = std::max(PhotoTile::size.width(), this->width());
    return {PhotoTile::size.width(), heightForWidth(width)};
}

QSize PhotoGrid::minimumSizeHint() const
{
    return {PhotoTile::size.width(), 0};
}

void PhotoGrid::rowsChanged()
{
    updateGeometry();
}

void PhotoGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        event->accept();
        emit opened(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

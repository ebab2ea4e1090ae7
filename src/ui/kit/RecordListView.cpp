#include "RecordListView.h"

#include "Theme.h"

#include "queries/RecordListModel.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(const RecordListModel* model, int rowHeight, RecordListView::PaintRow paintRow, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_rowHeight(rowHeight), m_paintRow(std::move(paintRow))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto record = m_model->recordAt(index.row());
        if (!record)
            return;
        painter->save();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        if (selected) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::withOpacity(Theme::accent(), 0.18));
            painter->drawRoundedRect(QRectF(option.rect).adjusted(0, 1, 0, -1), 6, 6);
        }
        m_paintRow(*painter, option.rect, *record, selected);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), m_rowHeight};
    }

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height) { m_rowHeight = height; }

private:
    const RecordListModel* m_model;
    int m_rowHeight;
    RecordListView::PaintRow m_paintRow;
};

} // namespace

RecordListView::RecordListView(RecordListModel* model, int rowHeight, PaintRow paintRow, QWidget* parent)
    : QListView(parent), m_model(model)
{
    // Set up before the model comes: each of these lays out every row of a model already set, tens of thousands
    // on a list's first show.
    setItemDelegate(new RowDelegate(model, rowHeight, std::move(paintRow), this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_removing)
            reportSelection();
    });
}

void RecordListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The rows all have one height: an edited record repaints its row, where the list view would lay out and repaint
    // every row it shows.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void RecordListView::reportSelection()
{
    const auto now = selectedRecord();
    if (now == m_selected.lock())
        return;
    m_selected = now;
    emit selectedRecordChanged();
}

void RecordListView::setRowHeight(int height)
{
    auto* rows = static_cast<RowDelegate*>(itemDelegate());
    if (rows->rowHeight() == height)
        return;
    rows->setRowHeight(height);
    scheduleDelayedItemsLayout();
}

std::shared_ptr<Record> RecordListView::selectedRecord() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? nullptr : m_model->recordAt(selected.first().row());
}

void RecordListView::selectRecord(const Record* record)
{
    const QModelIndex index = m_model->indexOf(record);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

// The view would carry the selection over to a neighbour of a removed row (it makes the neighbour current, which
// selects it); a list of records must not pick a record the user did not choose, nor say it did for a moment.
void RecordListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    const bool selectionGoes = std::any_of(selected.begin(), selected.end(),
        [start, end](const QModelIndex& index) { return index.row() >= start && index.row() <= end; });
    // The neighbour Qt picks on the way is never reported: only the emptied or kept selection is.
    m_removing = true;
    QListView::rowsAboutToBeRemoved(parent, start, end);
    if (selectionGoes || selected.isEmpty())
        selectionModel()->clear();
    else if (selectionModel()->selectedRows() != selected)
        selectionModel()->select(selected.first(), QItemSelectionModel::ClearAndSelect);
    m_removing = false;
    reportSelection();
}

#pragma once

#include <QListView>

#include <functional>
#include <memory>

class QPainter;
class Record;
class RecordListModel;

// A long list of records: a list view over a RecordListModel whose rows are painted by the screen's function, with
// no widget per row, drawn plain so that the column's colour shows through. The selection is a record: it stays
// on its record while rows come, go and move, and empties when the record leaves the list.
class RecordListView : public QListView {
    Q_OBJECT

public:
    // Paints one row in its rectangle; selected tells whether the row is the selection, which the view has already
    // laid on the accent's tint.
    using PaintRow = std::function<void(QPainter& painter, const QRect& rect, const Record& record, bool selected)>;

    // The model must outlive the view.
    RecordListView(RecordListModel* model, int rowHeight, PaintRow paintRow, QWidget* parent = nullptr);

    // Every row takes the new height (rows laid out otherwise at a narrower width).
    void setRowHeight(int height);

    std::shared_ptr<Record> selectedRecord() const;
    // Selects the record's row and scrolls to it; a record that is not listed clears the selection.
    void selectRecord(const Record* record);

signals:
    // The selected record changed, by the user or because it left the list; rows that only move say nothing.
    void selectedRecordChanged();

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;

private:
    void reportSelection();

    RecordListModel* m_model;
    std::weak_ptr<Record> m_selected;
    bool m_removing = false;
};

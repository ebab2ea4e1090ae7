#pragma once

#include "billing/DocumentLineRules.h"
#include "model/DocumentLine.h"
#include "model/VatMode.h"

#include <QAbstractListModel>
#include <QList>

// The lines of a document as the lines table shows them: each line with the texts of its cells, formatted when the
// line changes and kept while it does not. The rows follow the document's order, one per line id (a second line of
// one id is left out).
class DocumentLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Row {
        DocumentLine line;
        DocumentLineRules::Cells cells;
        // The row's height in the table at a width, kept until the line or the width changes.
        mutable int height = -1;
        mutable int heightWidth = -1;
        // Names the row's painting in the pixmap cache, given when first painted; a changed line is a new row.
        mutable quint64 paintKey = 0;
    };

    using QAbstractListModel::QAbstractListModel;

    // Takes the document's lines: the rows of changed lines are formatted again and reported as changed, every row
    // when the form changes (a draft shows its fields, a numbered document plain texts that depend on the VAT mode);
    // lines added, removed or moved reset the rows, keeping the texts of the others.
    void sync(const QList<DocumentLine>& lines, bool editable, VatMode mode);

    const Row& row(int row) const { return m_rows.at(row); }
    // The row of the line of that id; -1 when none.
    int rowOf(const QUuid& id) const;
    bool editable() const { return m_editable; }
    VatMode mode() const { return m_mode; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Row made(const DocumentLine& line) const;

    QList<Row> m_rows;
    bool m_editable = false;
    VatMode m_mode = VatMode::standard;
};

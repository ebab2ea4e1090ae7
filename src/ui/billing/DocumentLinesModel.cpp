/*
 * Turns a document's lines into list rows that carry their formatted texts. Rows change in sync()
 * alone: it compares the new lines with the rows held, reports single rows when only values
 * changed, and resets the list when the ids or their order changed. The other methods read the
 * rows as the last sync() left them.
 */
#include "DocumentLinesModel.h"

#include <QHash>
#include <QSet>

#include <algorithm>

DocumentLinesModel::Row DocumentLinesModel::made(const DocumentLine& line) const
{
    return {line, m_editable ? DocumentLineRules::fieldCells(line) : DocumentLineRules::readOnlyCells(line, m_mode)};
}

void DocumentLinesModel::sync(const QList<DocumentLine>& lines, bool editable, VatMode mode)
{
    // A draft's cells are formatted without the VAT mode, so a new mode alone makes the texts
    // stale only while the lines are read-only.
    const bool formChanged = editable != m_editable || (!editable && mode != m_mode);
    m_editable = editable;
    m_mode = mode;

    const bool sameOrder = lines.size() == m_rows.size()
        && std::equal(lines.begin(), lines.end(), m_rows.begin(),
            [](const DocumentLine& line, const Row& row) { return line.id == row.line.id; });
    if (sameOrder) {
        for (qsizetype index = 0; index < m_rows.size(); ++index) {
            if (!formChanged && m_rows[index].line == lines[index])
                continue;
            // The new row starts without a height or a paint key, so the view measures and paints
            // it again.
            m_rows[index] = made(lines[index]);
            if (!formChanged)
                emit dataChanged(this->index(int(index)), this->index(int(index)));
        }
        if (formChanged && !m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }

    QHash<QUuid, Row> kept;
    for (Row& row : m_rows)
        kept.insert(row.line.id, std::move(row));
    QList<Row> rows;
    QSet<QUuid> shown;
    for (const DocumentLine& line : lines) {
        if (shown.contains(line.id))
            continue;
        shown.insert(line.id);
        const auto found = kept.constFind(line.id);
        // An unchanged line takes its old row with its height and paint key. Going from lines A,
        // B, C to A, C resets the list, yet A and C are not formatted again. After a form change
        // no row is reused.
        rows.append(!formChanged && found != kept.constEnd() && found->line == line ? *found : made(line));
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int DocumentLinesModel::rowOf(const QUuid& id) const
{
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index].line.id == id)
            return int(index);
    }
    return -1;
}

int DocumentLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DocumentLinesModel::data(const QModelIndex& index, int role) const
{
    // A row past the end gives an empty value instead of reading outside the list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.line.description;
    case Qt::AccessibleTextRole:
        return QStringList({row.line.description, row.cells.quantity, row.cells.unitPrice, row.cells.discount,
                               row.cells.vat, row.cells.total})
            .join(QStringLiteral(", "));
    default:
        return {};
    }
}

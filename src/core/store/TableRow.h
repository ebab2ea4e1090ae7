#pragma once

#include <QtGlobal>

class FieldVisitor;

// What the store deals with of a record: the row that holds it, the state of that row and its columns, which the
// record lists in visitFields. The store makes, writes and reads rows through this base alone; which tables there
// are and what row each of them holds, the store's owner tells it in a StoreSchema.
class TableRow {
public:
    virtual ~TableRow() = default;
    TableRow(const TableRow&) = delete;
    TableRow& operator=(const TableRow&) = delete;

    // The row's identity in its table, fixed from its insertion on; 0 before insertion.
    qint64 rowId() const { return m_rowId; }

protected:
    TableRow() = default;

    // The index of the row's table in the schema.
    virtual int table() const = 0;
    // The stored columns in schema order, links to a parent included.
    virtual void visitFields(FieldVisitor& visitor) = 0;

    qint64 m_rowId = 0;
    bool m_stored = false; // the row exists in the file
    bool m_pending = false; // the row must be written at the next save
    bool m_deleted = false; // the row's record was deleted from its store

private:
    friend class StoreFile;
    friend class StoreLoader;
    friend class StoreSchema;
};

#pragma once

#include "TableRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class RecordArena;

// The tables of a store, as its owner gives them: each named, with the row id as "id" and then one column per stored
// field in the order its rows visit them. A link to a parent is the parent's row id; texts, whole numbers, numbers
// and flags are plain columns; dates are milliseconds since the epoch; structured values are kept whole as small
// binary values (StoreBlob).
class StoreSchema {
public:
    // Each table's rows in the order of their row ids.
    using Tables = std::vector<std::vector<std::shared_ptr<TableRow>>>;
    // An empty row of the table, ready to take the values of a row of the file; made in the arena when one is given.
    using MakeRow = std::shared_ptr<TableRow> (*)(int table, RecordArena* arena);

    struct Column {
        QString name; // quoted
        QString sqlType;
    };

    // The tables in their order; each one's columns are those an empty row of it visits.
    StoreSchema(const QStringList& tableNames, MakeRow rowMaker);

    int tableCount() const { return int(m_tables.size()); }
    QString tableName(int table) const; // quoted
    const QList<Column>& columns(int table) const; // without "id"
    QString columnList(int table) const; // the quoted names, separated by commas

    std::shared_ptr<TableRow> makeRow(int table, RecordArena* arena = nullptr) const;

    // A present text is never written as NULL, which stands for an absent one; nor read back as a null text.
    static QString presentText(const QString& text) { return text.isNull() ? QString(QLatin1String("")) : text; }

private:
    struct Table {
        QString name;
        QList<Column> columns;
    };

    std::vector<Table> m_tables;
    MakeRow m_makeRow;
};

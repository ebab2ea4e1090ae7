#pragma once

#include "Record.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class RecordArena;

// The tables of a store: one per record type, named after it, with the row id as "id" and then one column per
// stored field in schema order. A link to a parent is the parent's row id; texts, whole numbers, numbers and flags
// are plain columns; dates are milliseconds since the epoch; lines, parties and counters are kept whole as small
// binary values (StoreBlob).
class StoreSchema {
public:
    // Each type's records in the order of their row ids.
    using Tables = std::array<std::vector<std::shared_ptr<Record>>, recordTypeCount>;

    struct Column {
        QString name; // quoted
        QString sqlType;
    };

    static QString tableName(RecordType type); // quoted
    static const QList<Column>& columns(RecordType type); // without "id"
    static QString columnList(RecordType type); // the quoted names, separated by commas

    // An empty record of the type, ready to take the values of a row; made in the arena when one is given.
    static std::shared_ptr<Record> makeRow(RecordType type, RecordArena* arena = nullptr);

    // A present text is never written as NULL, which stands for an absent one; nor read back as a null text.
    static QString presentText(const QString& text) { return text.isNull() ? QString(QLatin1String("")) : text; }
};

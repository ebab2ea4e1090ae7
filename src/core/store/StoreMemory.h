#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What a store's owner keeps beside its rows from one run of the program to the next: named sets of entries, each a
// key with a value in bytes. The store reads them whole when it opens and writes what changed since in the same
// transaction as the rows, so that a fact is never kept apart from the rows it speaks of.
//
// Each entry has a row of the file, numbered here: a new entry takes the next number, so that the entries one save
// adds land together at the end of the file, whatever their keys (uuids would scatter them over the pages of a large
// set, and each save would rewrite them all).
class StoreMemory {
public:
    using Set = QHash<QString, QByteArray>;

    struct Change {
        qint64 row = 0;
        QString set;
        QString key;
        std::optional<QByteArray> value; // none: the row is gone
    };

    // Empty when the set holds nothing.
    const Set& set(const QString& name) const;
    bool contains(const QString& set, const QString& key) const;

    void put(const QString& set, const QString& key, const QByteArray& value);
    void remove(const QString& set, const QString& key);

    bool hasChanges() const { return !m_changed.isEmpty(); }
    // The rows that changed since the last call of written(), each once and in order, with the entry they hold now.
    std::vector<Change> changes() const;
    void written() { m_changed.clear(); }

private:
    friend class StoreFile;
    using Rows = QHash<QString, qint64>;
    struct SetRows {
        Set* entries;
        Rows* rows;
    };

    // Read from the file, in the order of the rows: not a change, unless an earlier row held the same entry, which
    // goes. The set comes as the bytes of its name: a file holds few sets over many rows.
    void load(qint64 row, QByteArrayView set, const QString& key, const QByteArray& value);
    void loaded() { m_loading.clear(); }
    SetRows loadingSet(QByteArrayView name);
    qint64 rowOf(const QString& set, const QString& key) const;
    qint64 nextRow();

    QHash<QString, Set> m_sets;
    QHash<QString, Rows> m_rows;
    // By row: the set and key it held when it changed.
    QHash<qint64, std::pair<QString, QString>> m_changed;
    qint64 m_lastRow = 0;
    // While a file is read: the sets met so far, by the bytes of their names.
    std::vector<std::pair<QByteArray, SetRows>> m_loading;
};

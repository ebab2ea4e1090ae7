#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// What a store's owner keeps beside its rows from one run of the program to the next: named sets of entries, each a
// key with a value in bytes. The store reads them whole when it opens and writes what changed since in the same
// transaction as the rows, so that a fact is never kept apart from the rows it speaks of.
class StoreMemory {
public:
    using Set = QHash<QString, QByteArray>;

    struct Change {
        QString set;
        QString key;
        std::optional<QByteArray> value; // none: the entry is gone
    };

    // Empty when the set holds nothing.
    const Set& set(const QString& name) const;
    bool contains(const QString& set, const QString& key) const;

    void put(const QString& set, const QString& key, const QByteArray& value);
    void remove(const QString& set, const QString& key);

    bool hasChanges() const { return !m_changed.isEmpty(); }
    // What changed since the last call of written(), each entry once, with its value now.
    std::vector<Change> changes() const;
    void written() { m_changed.clear(); }

private:
    friend class StoreFile;
    // Read from the file: not a change.
    void load(const QString& set, const QString& key, const QByteArray& value) { m_sets[set].insert(key, value); }

    QHash<QString, Set> m_sets;
    QHash<QString, QSet<QString>> m_changed;
};

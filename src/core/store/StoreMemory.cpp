/*
 * Keeps named sets of entries in memory, each entry tied to a row number, and notes which rows the
 * next save must touch. load() fills the sets from the file, put() and remove() edit them and mark
 * the row in m_changed, and changes() compares those marks with m_rows to tell a row to write from
 * a row that is gone.
 */
#include "StoreMemory.h"

#include <algorithm>
#include <limits>

const StoreMemory::Set& StoreMemory::set(const QString& name) const
{
    static const Set none;
    const auto found = m_sets.constFind(name);
    return found == m_sets.cend() ? none : *found;
}

bool StoreMemory::contains(const QString& set, const QString& key) const
{
    const auto found = m_sets.constFind(set);
    return found != m_sets.cend() && found->contains(key);
}

qint64 StoreMemory::rowOf(const QString& set, const QString& key) const
{
    const auto found = m_rows.constFind(set);
    return found == m_rows.cend() ? 0 : found->value(key);
}

void StoreMemory::put(const QString& set, const QString& key, const QByteArray& value)
{
    Set& entries = m_sets[set];
    const auto found = entries.constFind(key);
    if (found != entries.cend() && *found == value)
        return;
    entries.insert(key, value);
    // An entry that has a row keeps it, so a new value overwrites the old one in place. 0 can mean
    // "no row" because numbering starts at 1.
    const qint64 held = rowOf(set, key);
    const qint64 row = held != 0 ? held : nextRow();
    m_rows[set][key] = row;
    m_changed.insert(row, {set, key});
}

// After the largest row number, the lowest one no entry holds: a file edited by another tool may have used it.
qint64 StoreMemory::nextRow()
{
    if (m_lastRow < std::numeric_limits<qint64>::max())
        return ++m_lastRow;
    // A row freed by remove() counts as unused even before the save. Taking it again replaces its
    // mark in m_changed, so the row is written once, with its new entry.
    QSet<qint64> used;
    for (const Rows& rows : std::as_const(m_rows)) {
        for (const qint64 row : rows)
            used.insert(row);
    }
    qint64 free = 1;
    while (used.contains(free))
        ++free;
    return free;
}

void StoreMemory::remove(const QString& set, const QString& key)
{
    const auto found = m_sets.find(set);
    if (found == m_sets.end() || found->remove(key) == 0)
        return;
    // take() also forgets the row number, so changes() reports the row as gone. Putting the key
    // back later gives it a new row.
    m_changed.insert(m_rows[set].take(key), {set, key});
}

void StoreMemory::load(qint64 row, QByteArrayView set, const QString& key, const QByteArray& value)
{
    const SetRows found = loadingSet(set);
    found.entries->insert(key, value);
    qint64& known = (*found.rows)[key];
    // If rows 3 and 8 hold the same key, the value of 8 stays and row 3 is marked, to come out of
    // changes() without a value.
    if (known != 0)
        m_changed.insert(known, {QString::fromUtf8(set), key});
    known = row;
    m_lastRow = std::max(m_lastRow, row);
}

StoreMemory::SetRows StoreMemory::loadingSet(QByteArrayView name)
{
    for (const auto& [bytes, set] : m_loading) {
        if (bytes == name)
            return set;
    }
    const QString text = QString::fromUtf8(name);
    const bool known = m_sets.contains(text) && m_rows.contains(text);
    Set& entries = m_sets[text];
    Rows& rows = m_rows[text];
    // A new set may move the others.
    if (!known)
        m_loading.clear();
    m_loading.emplace_back(name.toByteArray(), SetRows{&entries, &rows});
    return m_loading.back().second;
}

std::vector<StoreMemory::Change> StoreMemory::changes() const
{
    std::vector<Change> changes;
    changes.reserve(size_t(m_changed.size()));
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const auto& [set, key] = it.value();
        const bool held = rowOf(set, key) == it.key();
        changes.push_back(
            {it.key(), set, key, held ? std::optional<QByteArray>(this->set(set).value(key)) : std::nullopt});
    }
    // In the order of the file, new rows last: a save of many entries fills pages one after the other.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.row < b.row; });
    return changes;
}

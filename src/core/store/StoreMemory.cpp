#include "StoreMemory.h"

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

void StoreMemory::put(const QString& set, const QString& key, const QByteArray& value)
{
    Set& entries = m_sets[set];
    const auto found = entries.constFind(key);
    if (found != entries.cend() && *found == value)
        return;
    entries.insert(key, value);
    m_changed[set].insert(key);
}

void StoreMemory::remove(const QString& set, const QString& key)
{
    const auto found = m_sets.find(set);
    if (found == m_sets.end() || found->remove(key) == 0)
        return;
    m_changed[set].insert(key);
}

std::vector<StoreMemory::Change> StoreMemory::changes() const
{
    std::vector<Change> changes;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const Set& entries = set(it.key());
        for (const QString& key : *it) {
            const auto found = entries.constFind(key);
            changes.push_back(
                {it.key(), key, found == entries.cend() ? std::nullopt : std::optional<QByteArray>(*found)});
        }
    }
    return changes;
}

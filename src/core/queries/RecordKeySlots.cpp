#include "RecordKeySlots.h"

#include "platform/Text.h"

#include <algorithm>
#include <utility>

void RecordKeySlots::makeSearchKeys(const QString& text, bool compact, Keys& into)
{
    // Folded straight into UTF-8: the room kept for the widest encoding is given back, as a key lives as long as its
    // record.
    into.search.clear();
    Text::appendFolded(text, into.search);
    into.search.squeeze();
    if (compact) {
        into.compact = Text::compact(QString::fromUtf8(into.search)).toUtf8();
        into.compact.squeeze();
    }
    into.hasSearch = true;
}

RecordKeySlots::RecordKeySlots(std::shared_ptr<KeyLease::Keeper> keeper) : m_keeper(std::move(keeper))
{
    m_keeper->setReleased([this] { compactIfWorth(); });
}

// The views still read under a lease outlive the keys.
RecordKeySlots::~RecordKeySlots()
{
    m_keeper->setReleased({});
    for (QByteArray& page : m_pages)
        m_keeper->retire(std::move(page));
    for (QByteArray& key : m_sortKeys)
        m_keeper->retire(std::move(key));
    for (QByteArray& page : m_sortPages)
        m_keeper->retire(std::move(page));
}

// The likely slot first, then one look into the hash, found or made: keys made ahead are taken in for every record of
// a kind at once.
quint32 RecordKeySlots::slotOf(const Record& record, size_t likelySlot)
{
    if (likelySlot < m_slots.size() && m_slots[likelySlot].record == &record)
        return quint32(likelySlot);
    // A record not found while some slots are not hashed yet has them all hashed.
    if (m_hashedTo < m_slots.size()) {
        if (const auto found = findSlot(record))
            return *found;
    }
    // Every slot hashed: one look into the hash, found or made.
    const qsizetype known = m_slotOf.size();
    quint32& slot = m_slotOf[&record];
    if (m_slotOf.size() != known)
        slot = newSlot(record);
    return slot;
}

// Only once every slot is hashed.
quint32 RecordKeySlots::newSlot(const Record& record)
{
    Q_ASSERT(m_hashedTo == m_slots.size());
    quint32 slot;
    if (!m_vacantSlots.empty()) {
        slot = m_vacantSlots.back();
        m_vacantSlots.pop_back();
    } else {
        slot = quint32(m_slots.size());
        m_slots.emplace_back();
        m_hashedTo = m_slots.size();
    }
    m_slots[slot].record = &record;
    return slot;
}

std::optional<quint32> RecordKeySlots::findSlot(const Record& record) const
{
    auto found = m_slotOf.constFind(&record);
    if (found == m_slotOf.cend() && m_hashedTo < m_slots.size()) {
        hashSome(m_slots.size());
        found = m_slotOf.constFind(&record);
    }
    if (found == m_slotOf.cend())
        return std::nullopt;
    return *found;
}

bool RecordKeySlots::placeInOrder(const std::vector<std::shared_ptr<Record>>& records, bool sorted)
{
    if (!m_slots.empty())
        return false;
    m_slots.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        m_slots[i].record = records[i].get();
    m_hashedTo = 0;
    m_slotOf.reserve(qsizetype(records.size()));
    if (sorted)
        m_sortKeys.reserve(records.size());
    return true;
}

bool RecordKeySlots::hashSome(size_t count) const
{
    const size_t end = std::min(m_slots.size(), m_hashedTo + count);
    for (size_t i = m_hashedTo; i < end; ++i) {
        if (const Record* record = m_slots[i].record)
            m_slotOf.insert(record, quint32(i));
    }
    m_hashedTo = end;
    return m_hashedTo < m_slots.size();
}

RecordKeySlots::SearchView RecordKeySlots::searchKeys(quint32 slot, const KeyLease& lease) const
{
    Q_ASSERT(lease.holds(*m_keeper));
    const Slot& held = m_slots[slot];
    return {std::string_view(held.search, held.searchSize),
        std::string_view(held.search + held.searchSize, held.compactSize), held.bytes};
}

std::optional<RecordKeySlots::SearchView> RecordKeySlots::searchKeys(
    const Record& record, const KeyLease& lease, size_t likelySlot) const
{
    // A look into the hash costs a miss of the cache per record on a walk over a large kind.
    if (likelySlot < m_slots.size() && m_slots[likelySlot].record == &record) {
        if (!m_slots[likelySlot].hasSearch)
            return std::nullopt;
        return searchKeys(quint32(likelySlot), lease);
    }
    const auto found = findSlot(record);
    if (!found || !m_slots[*found].hasSearch)
        return std::nullopt;
    return searchKeys(*found, lease);
}

void RecordKeySlots::keepSearchKeys(quint32 slot, const QString& text, bool compact)
{
    Keys made;
    makeSearchKeys(text, compact, made);
    Slot& held = m_slots[slot];
    dropSearchKeys(held);
    keepSearchBytes(held, std::string_view(made.search.constData(), size_t(made.search.size())),
        std::string_view(made.compact.constData(), size_t(made.compact.size())));
}

RecordKeySlots::SearchView RecordKeySlots::keepSearchKeys(
    const Record& record, const QString& text, bool compact, const KeyLease& lease, size_t likelySlot)
{
    const quint32 slot = slotOf(record, likelySlot);
    keepSearchKeys(slot, text, compact);
    return searchKeys(slot, lease);
}

QByteArrayView RecordKeySlots::sortKey(quint32 slot, const KeyLease& lease) const
{
    Q_ASSERT(lease.holds(*m_keeper));
    return slot < m_sortKeys.size() ? QByteArrayView(m_sortKeys[slot]) : QByteArrayView();
}

void RecordKeySlots::keepSortKey(quint32 slot, QByteArray key)
{
    key.squeeze();
    putSortKey(slot, key);
}

void RecordKeySlots::putSortKey(quint32 slot, QByteArray& key)
{
    if (m_sortKeys.size() <= slot)
        m_sortKeys.resize(m_slots.size());
    m_keeper->retire(std::exchange(m_sortKeys[slot], std::move(key)));
    m_slots[slot].hasSort = true;
}

void RecordKeySlots::forget(const Record& record)
{
    if (const auto found = findSlot(record)) {
        Slot& slot = m_slots[*found];
        dropSearchKeys(slot);
        slot.hasSort = false;
        compactIfWorth();
    }
}

void RecordKeySlots::remove(const Record& record)
{
    const auto found = findSlot(record);
    if (!found)
        return;
    Slot& slot = m_slots[*found];
    dropSearchKeys(slot);
    slot = Slot();
    if (*found < m_sortKeys.size())
        m_keeper->retire(std::exchange(m_sortKeys[*found], QByteArray()));
    m_vacantSlots.push_back(*found);
    m_slotOf.remove(&record);
}

const char* RecordKeySlots::keepPage(QByteArray page)
{
    m_pages.push_back(std::move(page));
    return m_pages.back().constData();
}

const char* RecordKeySlots::keepSortPage(QByteArray page)
{
    m_sortPages.push_back(std::move(page));
    return m_sortPages.back().constData();
}

void RecordKeySlots::takeSortKey(const Record& record, QByteArray& key, size_t likelySlot)
{
    const quint32 slot = slotOf(record, likelySlot);
    if (!m_slots[slot].hasSort)
        putSortKey(slot, key);
}

void RecordKeySlots::takeSearchKeys(
    const Record& record, const char* search, quint32 searchSize, quint32 compactSize, quint32 bytes, size_t likelySlot)
{
    Slot& slot = m_slots[slotOf(record, likelySlot)];
    if (slot.hasSearch) {
        m_forgottenBytes += searchSize + compactSize;
        return;
    }
    slot.search = search;
    slot.searchSize = searchSize;
    slot.compactSize = compactSize;
    slot.bytes = bytes;
    slot.hasSearch = true;
    m_keptBytes += searchSize + compactSize;
}

void RecordKeySlots::reserve(size_t more, bool sorted)
{
    m_slotOf.reserve(qsizetype(m_slotOf.size() + more));
    m_slots.reserve(m_slots.size() + more);
    if (sorted)
        m_sortKeys.reserve(m_slots.size() + more);
}

void RecordKeySlots::dropSearchKeys(Slot& slot)
{
    if (slot.hasSearch) {
        m_keptBytes -= slot.searchSize + slot.compactSize;
        m_forgottenBytes += slot.searchSize + slot.compactSize;
    }
    slot.search = nullptr;
    slot.searchSize = slot.compactSize = 0;
    slot.bytes = 0;
    slot.hasSearch = false;
}

// Keys made here one record at a time go into the last page while it has room: a page is never grown, as that could
// move the bytes of the keys it holds.
void RecordKeySlots::keepSearchBytes(Slot& slot, std::string_view search, std::string_view compact)
{
    constexpr qsizetype pageSize = 16 * 1024;
    const qsizetype size = qsizetype(search.size() + compact.size());
    if (m_pages.empty() || m_pages.back().capacity() - m_pages.back().size() < size) {
        m_pages.emplace_back();
        m_pages.back().reserve(std::max(pageSize, size));
    }
    QByteArray& page = m_pages.back();
    const qsizetype at = page.size();
    page.append(search.data(), qsizetype(search.size()));
    page.append(compact.data(), qsizetype(compact.size()));
    slot.search = page.constData() + at;
    slot.searchSize = quint32(search.size());
    slot.compactSize = quint32(compact.size());
    slot.bytes = bytesIn(QByteArrayView(search.data(), qsizetype(search.size())));
    slot.hasSearch = true;
    m_keptBytes += size_t(size);
}

// The kept keys are moved together once the forgotten ones outweigh them, and only while no view is out; otherwise
// when the last lease ends.
void RecordKeySlots::compactIfWorth()
{
    if (m_forgottenBytes > 64 * 1024 && m_forgottenBytes > m_keptBytes && !m_keeper->leased())
        compactPages();
}

void RecordKeySlots::compactPages()
{
    const std::vector<QByteArray> pages = std::exchange(m_pages, {});
    m_pages.emplace_back();
    m_pages.back().reserve(qsizetype(m_keptBytes));
    m_keptBytes = m_forgottenBytes = 0;
    for (Slot& slot : m_slots) {
        if (slot.hasSearch)
            keepSearchBytes(slot, std::string_view(slot.search, slot.searchSize),
                std::string_view(slot.search + slot.searchSize, slot.compactSize));
    }
}

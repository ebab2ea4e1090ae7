#pragma once

#include "KeyLease.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class Record;

// The keys kept per record of one kind: its folded search texts and its sort key, each record in a slot of one vector
// found through a flat hash, the folded texts lying end to end with the others' in a few pages rather than in
// allocations of their own. The bytes are read through views handed out under a lease (see KeyLease).
class RecordKeySlots {
public:
    // The search keys of one text, as folded.
    struct Keys {
        QByteArray search;
        QByteArray compact;
        bool hasSearch = false;
    };
    // The search keys of a text: folded (case and accents set aside) and, when asked, reduced to letters and digits.
    static void makeSearchKeys(const QString& text, bool compact, Keys& into);

    // The folded search text of a record and its compact form as kept, valid while the lease it was read under lives,
    // and the bytes the search text holds (see bytesIn()), which the compact form, made of its letters and digits,
    // holds fewer of.
    struct SearchView {
        std::string_view search;
        std::string_view compact;
        quint32 bytes = ~quint32(0);
    };

    // Which bytes a text holds, each standing for one of 32 groups: a query with a byte that a text lacks cannot be
    // found in it, which a test of the groups tells without reading the text. Each letter from a to z is a group of its
    // own, so that a query of one such letter is answered by its group alone.
    static constexpr quint32 byteGroup(unsigned char byte)
    {
        if (byte >= 'a' && byte <= 'z')
            return 1U << (byte - 'a');
        if (byte >= '0' && byte <= '9')
            return 1U << (26 + (byte - '0') % 4);
        return 1U << (30 + (byte & 1));
    }
    static quint32 bytesIn(QByteArrayView text)
    {
        quint32 groups = 0;
        for (const char byte : text)
            groups |= byteGroup(static_cast<unsigned char>(byte));
        return groups;
    }

    explicit RecordKeySlots(std::shared_ptr<KeyLease::Keeper> keeper);
    ~RecordKeySlots();
    RecordKeySlots(const RecordKeySlots&) = delete;
    RecordKeySlots& operator=(const RecordKeySlots&) = delete;

    // Where the record's keys are kept, the same for as long as it lives; made empty (no key) on first ask. The likely
    // slot is looked at first (see searchKeys()).
    quint32 slotOf(const Record& record, size_t likelySlot = std::numeric_limits<size_t>::max());
    bool hasSearchKeys(quint32 slot) const { return m_slots[slot].hasSearch; }
    SearchView searchKeys(quint32 slot, const KeyLease& lease) const;
    // The record's search keys, none while it has none. The likely slot is looked at first: keys made ahead for every
    // record of a kind at once are in the store's order, where a walk over the kind finds the record's place.
    std::optional<SearchView> searchKeys(
        const Record& record, const KeyLease& lease, size_t likelySlot = std::numeric_limits<size_t>::max()) const;
    // Folds the text into the record's search keys and keeps them.
    void keepSearchKeys(quint32 slot, const QString& text, bool compact);
    SearchView keepSearchKeys(const Record& record, const QString& text, bool compact, const KeyLease& lease,
        size_t likelySlot = std::numeric_limits<size_t>::max());

    bool hasSortKey(quint32 slot) const { return m_slots[slot].hasSort; }
    // The sort key kept, or the one forgotten last while the record has none: the lists that are in order by it read
    // it until they take the new one.
    QByteArrayView sortKey(quint32 slot, const KeyLease& lease) const;
    void keepSortKey(quint32 slot, QByteArray key);

    // The record changed: its keys are made again when next asked for.
    void forget(const Record& record);
    // The record went: its slot is handed to the next one.
    void remove(const Record& record);

    // Keys made elsewhere, taken in for the records that have none: a page of search keys end to end, kept as it is,
    // whose bytes the records' keys then point into.
    const char* keepPage(QByteArray page);
    // The same for sort keys made elsewhere, end to end, which the keys taken in (takeSortKey()) then point into: kept
    // as long as these keys are, whichever of them were forgotten since.
    const char* keepSortPage(QByteArray page);
    void takeSortKey(const Record& record, QByteArray& key, size_t likelySlot);
    void takeSearchKeys(const Record& record, const char* search, quint32 searchSize, quint32 compactSize,
        quint32 bytes, size_t likelySlot);
    // Bytes of a page kept that no record reads.
    void countUnread(size_t bytes) { m_forgottenBytes += bytes; }
    void reserve(size_t more, bool sorted);
    // Gives the records, which hold no slot yet, the slots of their places, to be found by them later (see
    // hashSome()); false, and nothing done, while some record holds a slot.
    bool placeInOrder(const std::vector<std::shared_ptr<Record>>& records, bool sorted);
    // Makes the slots of so many more records placed in order found by their records; false once all are. It changes
    // no key: a record not found meanwhile has every slot hashed at once.
    bool hashSome(size_t count) const;

private:
    // One record's search keys, end to end in one of the pages, which never move their bytes while a lease is out.
    struct Slot {
        // Whose keys these are, none while the slot is vacant.
        const Record* record = nullptr;
        const char* search = nullptr;
        quint32 searchSize = 0;
        quint32 compactSize = 0;
        // The bytes the search text holds (see bytesIn()).
        quint32 bytes = 0;
        bool hasSearch = false;
        bool hasSort = false;
    };

    // The record's slot, if it has one; the slots not found by their records yet are made so first.
    std::optional<quint32> findSlot(const Record& record) const;
    quint32 newSlot(const Record& record);
    void putSortKey(quint32 slot, QByteArray& key);
    void dropSearchKeys(Slot& slot);
    void keepSearchBytes(Slot& slot, std::string_view search, std::string_view compact);
    void compactIfWorth();
    void compactPages();

    std::shared_ptr<KeyLease::Keeper> m_keeper;
    // Each record's slot in m_slots; the slots of deleted records are handed to the next ones. Records given their
    // slots in order are found by their places, and are hashed a piece at a time from m_hashedTo, at once when some
    // record is not found meanwhile: hashing the records of a large kind keeps the list that takes their keys waiting.
    mutable QHash<const Record*, quint32> m_slotOf;
    mutable size_t m_hashedTo = 0;
    std::vector<Slot> m_slots;
    // The sort keys by slot, for the kinds that have them.
    std::vector<QByteArray> m_sortKeys;
    std::vector<quint32> m_vacantSlots;
    // The pages of the search keys: the blocks the workers made, then those filled here, one after the other. The
    // bytes of forgotten keys stay until they outweigh the kept ones; all kept ones are then moved to one page.
    std::vector<QByteArray> m_pages;
    std::vector<QByteArray> m_sortPages;
    size_t m_keptBytes = 0;
    size_t m_forgottenBytes = 0;
};

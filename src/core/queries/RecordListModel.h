#pragma once

#include "RecordKeyCache.h"
#include "model/ModelContext.h"
#include "model/Record.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QTimer>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The live rows of one record type of a context, for a list screen: the records that pass the screen's filter and
// search, in the screen's order.
//
// Rows stand for records, not positions: an insertion, a deletion, an edit or a new search moves, inserts or
// removes only the rows concerned, so a view's selection and scroll position stay on their records. The model
// follows the context: the changes of one turn of the event loop are applied together when the context posts its
// coalesced contentChanged, and an edit of a few records touches only their rows.
//
// Each record keeps its search text folded (case and accents set aside), read again when the record or a record
// its text reads (its vehicle, its owner) changes, so that a keystroke tests the query against ready keys. The texts
// are folded when a search first needs them, and a list that names its shared keys keeps them in the context for
// every later list of the same kind.
class RecordListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // For a changed record of another type, calls back each record of the list whose search text reads it.
    using Readers = std::function<void(Record& changed, const std::function<void(Record&)>& reader)>;

    struct Setup {
        RecordType type = RecordType::client;
        // Every live record of the type, shared, for the workers that make keys ahead; the list itself lists every live
        // record of the type.
        std::function<std::vector<std::shared_ptr<Record>>(const ModelContext&)> all;
        // The text a search looks into, before folding; none turns the search off.
        std::function<QString(const Record&)> searchText;
        Readers readers;
        // A query that its direct test misses is tried again with both sides reduced to letters and digits, so
        // that "ab123" finds the plate "AB-123-CD".
        bool compactFallback = false;
        // The order of the rows as bytes, kept with the search text and read again with it, for an order that is
        // dear to work out at each comparison (a locale's collation, the latest of several dates); records with
        // equal keys follow the order of setLessThan(). None orders by setLessThan() alone.
        std::function<QByteArray(const Record&)> sortKey = {};
        // Instead of sortKey, the sort key made from texts alone, which lets worker threads make it ahead (see
        // makeKeysAhead): the texts read from the record, and a maker of the key function for one thread.
        std::function<QStringList(const Record&)> sortTexts = {};
        RecordKeyCache::SortKeyMaker sortKeyMaker = {};
        // Instead of a sort key, the order of the rows as a number that the record keeps and reads cheaply (a date's
        // instant), smaller first, read again when the record changes; records with equal numbers follow the order
        // of setLessThan(), then the store's.
        std::function<qint64(const Record&)> sortNumber = {};
        // The order of the rows that setLessThan() would set, given here so that the first rows are sorted once.
        std::function<bool(const Record&, const Record&)> lessThan = {};
        // The name under which the folded texts and sort keys are kept in the context for every list of this kind
        // (the same functions and readers); none keeps them in this list only.
        QString sharedKeys = {};
        // For shared keys that only a search over every record reads (SearchTextBlock::text), the search texts
        // made ahead are kept in one block for the kind; a list of this setup makes its own as it needs them.
        bool searchTextsInBlock = false;
        // The search text appended to a text, as the block reads them end to end; none appends searchText's.
        std::function<void(const Record&, QString& into)> appendSearchText = {};
    };

    template <class T>
    static Setup setup(std::function<QString(const T&)> searchText, Readers readers = {}, bool compactFallback = false)
    {
        Setup made;
        made.type = T::staticType;
        made.all = [](const ModelContext& context) { return context.records(T::staticType); };
        if (searchText)
            made.searchText
                = [text = std::move(searchText)](const Record& r) { return text(static_cast<const T&>(r)); };
        made.readers = std::move(readers);
        made.compactFallback = compactFallback;
        return made;
    }

    template <class T>
    static std::function<bool(const Record&, const Record&)> order(bool (*lessThan)(const T&, const T&))
    {
        return [lessThan](const Record& a, const Record& b) {
            return lessThan(static_cast<const T&>(a), static_cast<const T&>(b));
        };
    }

    // The context must outlive the model.
    RecordListModel(ModelContext& context, Setup setup, QObject* parent = nullptr);

    // Starts making the sort keys and folded search texts of every record of lists of those kinds (ones with shared
    // keys) on worker threads, from texts read here, so that the first such lists and their first search find them
    // ready; a list made before they are done makes those no worker began, and the keys of the records a worker is
    // still at as it needs them, never waiting for a worker. Records that change meanwhile get theirs when asked.
    // meanwhile, when given, runs on this thread while the workers read the texts; it must not change any record.
    static void makeKeysAhead(
        ModelContext& context, const std::vector<Setup>& setups, const std::function<void()>& meanwhile = {});
    ~RecordListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display role gives the record's search text as typed; a delegate paints the row from recordAt(). The
    // accessible text role gives the row as it is seen, from the row text when one is set.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The texts a row shows, which assistive technology reads for it.
    template <class T> void setRowText(std::function<QString(const T&)> rowText)
    {
        m_rowText = [text = std::move(rowText)](const Record& r) { return text(static_cast<const T&>(r)); };
    }

    std::shared_ptr<Record> recordAt(int row) const;
    template <class T> std::shared_ptr<T> at(int row) const { return std::static_pointer_cast<T>(recordAt(row)); }
    // The record's row, -1 when it is not listed.
    int rowOf(const Record* record) const;
    QModelIndex indexOf(const Record* record) const;

    // The search, trimmed of spaces and tabs; an empty one lets every record through.
    QString query() const { return m_query; }
    void setQuery(const QString& query);

    // Which records are listed, before the search; none lets every record through.
    template <class T> void setFilter(std::function<bool(const T&)> accepts)
    {
        setRecordFilter(accepts ? [a = std::move(accepts)](const Record& r) { return a(static_cast<const T&>(r)); }
                                : std::function<bool(const Record&)>());
    }
    void setRecordFilter(std::function<bool(const Record&)> accepts);

    // The order of the rows; records that compare equal keep the store's order, as do all without one.
    template <class T> void setLessThan(std::function<bool(const T&, const T&)> lessThan)
    {
        setRecordLessThan(lessThan
                ? [l = std::move(lessThan)](const Record& a,
                      const Record& b) { return l(static_cast<const T&>(a), static_cast<const T&>(b)); }
                : std::function<bool(const Record&, const Record&)>());
    }
    void setRecordLessThan(std::function<bool(const Record&, const Record&)> lessThan);

    // Whether at least one record of the type exists, listed or not (for "Aucun résultat" against an empty list).
    bool hasRecords() const;

private:
    static constexpr quint32 noSlot = ~quint32(0);

    // What the list keeps of a record: its keys are read where they are kept (slot). The record is held by the
    // context while it lives, and by m_removedRecords from its deletion until its entry goes.
    struct Entry {
        Record* record = nullptr;
        // The sort number, or the sort key's first eight bytes: compared first, without reaching the key's bytes.
        quint64 rank = 0;
        quint32 slot = noSlot;
        bool listed : 1 = false; // among the rows
        bool wanted : 1 = false; // from a full refresh on: among the new rows
        bool removed : 1 = false; // or never used, or vacant
        bool stale : 1 = true; // the sort key must be read again
        bool searchStale : 1 = true; // the search keys must be read again, when a search needs them
        bool unplaced : 1 = false; // edited, and not yet moved where its new keys put it
        bool unordered : 1 = false; // scratch of a full refresh: among the rows not in order before it
    };

    Entry* entryOf(const Record* record) const;
    // Finds the entries by their records, at most so many more of them.
    void indexEntries(size_t most = ~size_t(0)) const;
    void indexSome();
    Entry* at(qsizetype row) const;
    Entry* addEntry(Record* record);
    void dropRemovedEntries();
    quint32 slotOf(Entry& entry, size_t likelySlot = std::numeric_limits<size_t>::max());
    QByteArrayView sortKeyOf(const Entry& entry) const;
    void forgetKeys(Entry& entry);
    void refreshSortKey(Entry& entry);
    void refreshSearchKey(Entry& entry);
    bool accepts(Entry& entry);
    bool before(const Entry* a, const Entry* b) const;
    void markChanged(Record& record);
    void apply();
    void applyEach();
    void placeRow(Entry* entry);
    bool inPlace(const std::vector<Entry*>& list, std::vector<Entry*>::const_iterator here) const;
    std::vector<Entry*>::iterator placedBound(
        std::vector<Entry*>::iterator first, std::vector<Entry*>::iterator last, const Entry* entry) const;
    void applyAll();
    // Sorts every record; only the first so many when fewer are asked for, the others following in any order.
    void sortAll(size_t firstRows = ~size_t(0));
    void sortRanked(std::vector<Entry*>::iterator first, std::vector<Entry*>::iterator last)
    {
        sortRanked(first, last, last);
    }
    void sortRanked(
        std::vector<Entry*>::iterator first, std::vector<Entry*>::iterator last, std::vector<Entry*>::iterator nth);
    bool ordered() const { return m_orderedRows >= m_sorted.size(); }
    bool rowsOrdered() const { return m_rowsInOrder >= m_rows.size(); }
    // Copies of an entry's rank and key, which the sorts compare side by side.
    struct KeyRanked {
        quint64 rank;
        Entry* entry;
        QByteArrayView key;
    };
    template <class Made> bool rankedLess(const Made& a, const Made& b) const;
    // A list being put in order piece by piece: copies of the entries past those in order, from base on, made so many
    // at a time until there are count of them; in order up to done; past it, parts each of whose entries come before
    // those of the next, ending at bounds (the nearest last). While splitting, the first part is being split around its
    // last entry: those before it are gathered from done up to split, and those past scan are still to be looked at.
    // The lease keeps the keys' bytes where the copies point.
    struct Pending {
        size_t base = 0;
        size_t count = 0;
        size_t done = 0;
        std::vector<KeyRanked> ranked;
        std::vector<size_t> bounds;
        bool splitting = false;
        size_t split = 0;
        size_t scan = 0;
        KeyLease lease;
    };
    size_t orderPiece(std::vector<Entry*>& list, size_t inOrder, Pending& pending);
    void orderSome();
    void orderLater();
    void orderRows() const;
    void orderRest() const;
    void arrangeUnorderedRows(const std::vector<Entry*>& wanted, size_t placed);
    void removeRows();
    void reorderRows(const std::vector<Entry*>& wanted);
    void insertRows(const std::vector<Entry*>& wanted);

    ModelContext& m_context;
    Setup m_setup;
    // The keys of the records: those shared by every list of the kind, or this list's own.
    RecordKeyCache* m_keys = nullptr;
    std::unique_ptr<RecordKeyCache> m_ownKeys;
    // Held while a pass reads the keys' bytes.
    KeyLease m_lease;
    std::function<bool(const Record&)> m_filter;
    std::function<QString(const Record&)> m_rowText;
    std::function<bool(const Record&, const Record&)> m_lessThan;
    QString m_query;
    QByteArray m_foldedQuery;
    QByteArray m_compactQuery;
    // The bytes the queries hold (RecordKeySlots::bytesIn()), and whether the query is one letter from a to z alone,
    // which a text holds exactly when it holds its group (its compact form being the same letter).
    quint32 m_queryBytes = 0;
    quint32 m_compactQueryBytes = 0;
    bool m_oneLetter = false;

    // The entries in the order they were made (the store's, at first), so that the first sort reads them in the order
    // of memory; those of deleted records are taken again by the next ones.
    std::deque<Entry> m_storage;
    std::vector<Entry*> m_vacant;
    // The entries by their records, those of m_storage up to m_indexedCount; all once m_indexed. An entry made
    // meanwhile lies past that count, or reuses a place left by a deletion, which follows a complete index.
    mutable QHash<const Record*, Entry*> m_entries;
    mutable size_t m_indexedCount = 0;
    mutable bool m_indexed = false;
    std::vector<std::shared_ptr<Record>> m_removedRecords;
    // Every live record in the order of the rows, listed or not. Past the first m_orderedRows, after the first sort,
    // they follow in any order until they are put in order.
    std::vector<Entry*> m_sorted;
    size_t m_orderedRows = 0;
    // The same for the rows: past the first m_rowsInOrder, they follow them in any order, and nothing has read them.
    // While m_rowsFollowSorted, every record is listed, the rows are the entries of m_sorted, and they are put in
    // order with them.
    mutable size_t m_rowsInOrder = 0;
    // One past the last row anything has read (a view shows the first rows, and those it is scrolled to): the rows in
    // order past it were never read, and may leave the rows in order without a word.
    mutable size_t m_rowsRead = 0;
    mutable Pending m_sortedPending;
    mutable Pending m_rowsPending;
    bool m_rowsFollowSorted = true;
    // The next piece put in order, after a pause once the events are reached again.
    QTimer m_ordering;
    bool m_orderingPlanned = false;
    // While the rows change, a row to be past those in order may be read but not put in order: the rows are moved
    // under the signals. Any such reading is noted, and the rows are then put in order and announced as changed.
    bool m_applying = false;
    bool m_unorderedAhead = false;
    const Entry* m_lastInOrder = nullptr;
    mutable bool m_readWhileApplying = false;
    // The rows are m_rows followed by m_tail from m_tailStart on; the tail is only used while rows are being
    // inserted or removed, so that the model answers for the state each signal announces.
    std::vector<Entry*> m_rows;
    std::vector<Entry*> m_tail;
    qsizetype m_tailStart = 0;

    std::unordered_set<Entry*> m_changed;
    // The entries of the records inserted since the rows were last worked out, in the order they came.
    std::vector<Entry*> m_added;
    bool m_removed = false;
    bool m_resort = false;
};

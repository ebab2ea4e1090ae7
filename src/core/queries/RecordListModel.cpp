#include "RecordListModel.h"

#include "LibrarySearch.h"
#include "platform/Text.h"

#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Beyond this many edited records in one turn, one pass over every row costs less than moving them one by one.
constexpr size_t oneByOneLimit = 32;
// How many entries the list finds by their records at a time, between two events.
constexpr size_t entriesPerIndexPiece = 2048;

using Tuning = LibrarySearch::Tuning;

// The first eight bytes of a key as a number that orders as the bytes do; a shorter key is padded with zeros, so
// that equal numbers still leave the keys to be compared.
quint64 prefixOf(QByteArrayView key)
{
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? quint64(quint8(key[i])) : 0);
    return prefix;
}

// Swaps the model's lease for one of the keys while a pass reads them, and swaps the one it found back as the pass
// ends: passes may nest.
class LeaseSwap {
public:
    LeaseSwap(KeyLease& held, KeyLease lease) : m_held(held), m_outer(std::exchange(held, std::move(lease))) { }
    ~LeaseSwap() { m_held = std::move(m_outer); }
    LeaseSwap(const LeaseSwap&) = delete;
    LeaseSwap& operator=(const LeaseSwap&) = delete;

private:
    KeyLease& m_held;
    KeyLease m_outer;
};

} // namespace

RecordListModel::RecordListModel(ModelContext& context, Setup setup, QObject* parent)
    : QAbstractListModel(parent), m_context(context), m_setup(std::move(setup)), m_lessThan(m_setup.lessThan)
{
    if (!m_setup.sortKey && m_setup.sortTexts && m_setup.sortKeyMaker) {
        // The keys the list makes itself, of records whose keys are still being made or that changed since: many
        // records share their texts.
        m_setup.sortKey
            = [texts = m_setup.sortTexts, keys = std::make_shared<KeysAhead::SortKeys>(m_setup.sortKeyMaker)](
                  const Record& record) { return keys->of(texts(record)); };
    }
    if (!m_setup.sharedKeys.isEmpty()) {
        m_keys = &RecordKeyCache::of(m_context, m_setup.sharedKeys, m_setup.type, m_setup.readers);
        m_keys->awaitSortKeys();
        if (m_setup.searchText)
            m_keys->takeSearchKeysBetweenEvents();
    } else {
        m_ownKeys = RecordKeyCache::unshared(m_context, m_setup.type, m_setup.readers);
        m_keys = m_ownKeys.get();
    }
    // Every live record of the type, as all() gives them, without sharing each one for the time of a loop.
    m_context.forEach(m_setup.type, [this](const Record& record) { addEntry(const_cast<Record*>(&record)); });
    // Finding the first rows looks at every record once; sorting them all would keep the screen waiting for rows that
    // it does not show. Rows in order by a number alone often share it (a day's documents), and reach their records to
    // be told apart: those are sorted side by side at once.
    sortAll(m_setup.sortKey ? Tuning::rowsOrderedFirst : ~size_t(0));
    m_rows = m_sorted;
    m_rowsInOrder = m_orderedRows;
    for (Entry* entry : m_rows)
        entry->listed = true;
    // The entries are found by their records from pieces made between the events, the first rows being shown
    // meanwhile: hashing every record of a large library at once would keep them from the screen.
    indexSome();
    m_ordering.setSingleShot(true);
    m_ordering.setInterval(Tuning::readingPause);
    connect(&m_ordering, &QTimer::timeout, this, [this] {
        orderSome();
        orderLater();
    });
    orderLater();

    connect(&m_context, &ModelContext::recordInserted, this, [this](Record* record) {
        if (record->type() != m_setup.type || entryOf(record))
            return;
        m_added.push_back(addEntry(record));
    });
    connect(&m_context, &ModelContext::recordRemoved, this, [this](Record* record) {
        Entry* entry = entryOf(record);
        if (!entry)
            return;
        entry->removed = true;
        m_changed.erase(entry);
        // It stays valid until its row goes.
        m_removedRecords.push_back(record->shared_from_this());
        m_removed = true;
    });
    connect(&m_context, &ModelContext::recordChanged, this, [this](Record* record) {
        if (record->type() == m_setup.type)
            markChanged(*record);
        else if (m_setup.readers)
            m_setup.readers(*record, [this](Record& reader) { markChanged(reader); });
    });
    connect(&m_context, &ModelContext::contentChanged, this, [this] { apply(); });
}

RecordListModel::~RecordListModel() = default;

void RecordListModel::makeKeysAhead(
    ModelContext& context, const std::vector<Setup>& setups, const std::function<void()>& meanwhile)
{
    struct Kind {
        const Setup* setup;
        bool sorted;
        bool inBlock;
        RecordKeyCache::Texts texts;
    };
    std::vector<Kind> kinds;
    // One piece of work: a run of records of one kind.
    struct Run {
        Kind* kind;
        size_t first;
        size_t end;
    };
    std::vector<Run> runs;
    kinds.reserve(setups.size());
    for (const Setup& setup : setups) {
        if (setup.sharedKeys.isEmpty())
            continue;
        const bool sorted = setup.sortTexts && setup.sortKeyMaker;
        Kind& kind
            = kinds.emplace_back(Kind{&setup, sorted, setup.searchTextsInBlock && setup.searchText && !sorted, {}});
        if (kind.inBlock)
            continue;
        kind.texts.records = setup.all(context);
        const size_t count = kind.texts.records.size();
        if (kind.sorted)
            kind.texts.sort.resize(count);
        if (setup.searchText)
            kind.texts.search.resize(count);
        for (size_t first = 0; first < count; first += Tuning::recordsPerTextTask)
            runs.push_back({&kind, first, std::min(first + Tuning::recordsPerTextTask, count)});
    }
    // The texts of every kind but those kept in a block (read between the events, see SearchTextBlock) are
    // read by worker threads before any key is made, while this thread does only what meanwhile asks and then waits:
    // records change only on this thread, so nothing changes them meanwhile, and each slot is written by one worker.
    const auto readTexts = [](const Run& run) {
        RecordKeyCache::Texts& texts = run.kind->texts;
        const Setup& setup = *run.kind->setup;
        for (size_t i = run.first; i < run.end; ++i) {
            const Record& record = *texts.records[i];
            if (run.kind->sorted)
                texts.sort[i] = setup.sortTexts(record);
            if (setup.searchText)
                texts.search[i] = setup.searchText(record);
        }
    };
    if (meanwhile) {
        QFuture<void> reading = QtConcurrent::map(runs, readTexts);
        meanwhile();
        reading.waitForFinished();
    } else if (!runs.empty()) {
        QtConcurrent::blockingMap(runs, readTexts);
    }
    for (Kind& kind : kinds) {
        const Setup& setup = *kind.setup;
        RecordKeyCache& cache = RecordKeyCache::of(context, setup.sharedKeys, setup.type, setup.readers);
        if (kind.inBlock) {
            // Not shared: the block hears of those that go before they could.
            auto appendText = setup.appendSearchText;
            if (!appendText)
                appendText = [text = setup.searchText](const Record& record, QString& into) { into += text(record); };
            cache.block().make([&context, type = setup.type] { return context.liveRecords(type); },
                std::move(appendText), Tuning::recordsPerBlockPiece);
            continue;
        }
        cache.makeAhead(std::move(kind.texts), kind.sorted ? setup.sortKeyMaker : RecordKeyCache::SortKeyMaker(),
            setup.compactFallback);
    }
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_rows.size() + qsizetype(m_tail.size()) - m_tailStart);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::AccessibleTextRole && m_rowText)
        return m_rowText(*at(index.row())->record);
    if (role != Qt::DisplayRole || !m_setup.searchText)
        return {};
    return m_setup.searchText(*at(index.row())->record);
}

std::shared_ptr<Record> RecordListModel::recordAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return at(row)->record->shared_from_this();
}

int RecordListModel::rowOf(const Record* record) const
{
    const Entry* entry = entryOf(record);
    if (!entry || !entry->listed)
        return -1;
    orderRows();
    for (int row = 0, count = rowCount(); row < count; ++row) {
        if (at(row) == entry)
            return row;
    }
    return -1;
}

QModelIndex RecordListModel::indexOf(const Record* record) const
{
    const int row = rowOf(record);
    return row < 0 ? QModelIndex() : index(row);
}

void RecordListModel::setQuery(const QString& query)
{
    const QString trimmed = Text::trimSpaces(query);
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    if (!m_setup.sharedKeys.isEmpty() && !trimmed.isEmpty())
        m_keys->awaitSearchKeys();
    const QString folded = Text::folded(trimmed);
    m_foldedQuery = folded.toUtf8();
    m_compactQuery = m_setup.compactFallback ? Text::compact(folded).toUtf8() : QByteArray();
    m_queryBytes = RecordKeySlots::bytesIn(m_foldedQuery);
    m_compactQueryBytes = RecordKeySlots::bytesIn(m_compactQuery);
    m_oneLetter = m_foldedQuery.size() == 1 && m_foldedQuery[0] >= 'a' && m_foldedQuery[0] <= 'z';
    applyAll();
}

void RecordListModel::setRecordFilter(std::function<bool(const Record&)> accepts)
{
    m_filter = std::move(accepts);
    applyAll();
}

void RecordListModel::setRecordLessThan(std::function<bool(const Record&, const Record&)> lessThan)
{
    m_lessThan = std::move(lessThan);
    m_resort = true;
    applyAll();
}

bool RecordListModel::hasRecords() const
{
    return std::any_of(m_storage.begin(), m_storage.end(), [](const Entry& entry) { return !entry.removed; });
}

RecordListModel::Entry* RecordListModel::entryOf(const Record* record) const
{
    indexEntries();
    return m_entries.value(record);
}

void RecordListModel::indexEntries(size_t most) const
{
    if (m_indexed)
        return;
    if (m_entries.isEmpty())
        m_entries.reserve(qsizetype(m_storage.size()));
    const size_t end = std::min(m_storage.size(), m_indexedCount + most);
    for (; m_indexedCount < end; ++m_indexedCount) {
        const Entry& entry = m_storage[m_indexedCount];
        if (!entry.removed)
            m_entries.insert(entry.record, const_cast<Entry*>(&entry));
    }
    m_indexed = m_indexedCount == m_storage.size();
}

// After a pause, as the search's texts are read: an event posted now would come before the first paint.
void RecordListModel::indexSome()
{
    QTimer::singleShot(Tuning::readingPause, this, [this] {
        indexEntries(entriesPerIndexPiece);
        if (!m_indexed)
            indexSome();
    });
}

RecordListModel::Entry* RecordListModel::addEntry(Record* record)
{
    Entry* entry = nullptr;
    if (m_vacant.empty()) {
        entry = &m_storage.emplace_back();
    } else {
        entry = m_vacant.back();
        m_vacant.pop_back();
    }
    entry->record = record;
    entry->removed = false;
    if (m_indexed)
        m_entries.insert(record, entry);
    return entry;
}

// Called once the rows of the deleted records are gone: nothing points to their entries any more.
void RecordListModel::dropRemovedEntries()
{
    indexEntries();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it.value()->removed) {
            ++it;
            continue;
        }
        Entry* entry = it.value();
        *entry = Entry();
        entry->removed = true;
        m_vacant.push_back(entry);
        it = m_entries.erase(it);
    }
    m_removedRecords.clear();
}

RecordListModel::Entry* RecordListModel::at(qsizetype row) const
{
    m_rowsRead = std::max(m_rowsRead, size_t(row) + 1);
    if (m_applying) {
        Entry* entry = row < qsizetype(m_rows.size()) ? m_rows[size_t(row)]
                                                      : m_tail[size_t(m_tailStart + row - qsizetype(m_rows.size()))];
        m_readWhileApplying = m_readWhileApplying
            || (m_unorderedAhead && entry->wanted && (!m_lastInOrder || before(m_lastInOrder, entry)));
        return entry;
    }
    if (size_t(row) >= m_rowsInOrder && !rowsOrdered())
        orderRows();
    return m_rows[size_t(row)];
}

quint32 RecordListModel::slotOf(Entry& entry, size_t likelySlot)
{
    if (entry.slot == noSlot)
        entry.slot = m_keys->recordSlots().slotOf(*entry.record, likelySlot);
    return entry.slot;
}

// The keys forgot the record on the change itself.
void RecordListModel::forgetKeys(Entry& entry)
{
    entry.stale = true;
    entry.searchStale = true;
}

void RecordListModel::refreshSortKey(Entry& entry)
{
    entry.stale = false;
    if (m_setup.sortNumber) {
        // Flipping the sign bit orders the signed numbers as unsigned ones.
        entry.rank = quint64(m_setup.sortNumber(*entry.record)) ^ (quint64(1) << 63);
        return;
    }
    if (!m_setup.sortKey)
        return;
    const quint32 slot = slotOf(entry);
    RecordKeySlots& keySlots = m_keys->recordSlots();
    if (!keySlots.hasSortKey(slot))
        keySlots.keepSortKey(slot, m_setup.sortKey(*entry.record));
    entry.rank = prefixOf(keySlots.sortKey(slot, m_lease));
}

void RecordListModel::refreshSearchKey(Entry& entry)
{
    entry.searchStale = false;
    if (!m_setup.searchText)
        return;
    const quint32 slot = slotOf(entry);
    if (!m_keys->recordSlots().hasSearchKeys(slot))
        m_keys->recordSlots().keepSearchKeys(slot, m_setup.searchText(*entry.record), m_setup.compactFallback);
}

bool RecordListModel::accepts(Entry& entry)
{
    if (m_filter && !m_filter(*entry.record))
        return false;
    if (m_foldedQuery.isEmpty())
        return true;
    if (!m_setup.searchText)
        return false;
    if (entry.searchStale || !m_keys->recordSlots().hasSearchKeys(entry.slot))
        refreshSearchKey(entry);
    const RecordKeySlots::SearchView keys = m_keys->recordSlots().searchKeys(entry.slot, m_lease);
    // Most texts are told apart by the bytes they hold, without reading them; the bytes of the compact form are among
    // those of the text.
    const bool mayFind = (m_queryBytes & ~keys.bytes) == 0;
    if (m_oneLetter)
        return mayFind;
    if (mayFind
        && keys.search.find(std::string_view(m_foldedQuery.constData(), size_t(m_foldedQuery.size())))
            != std::string_view::npos)
        return true;
    return !m_compactQuery.isEmpty() && (m_compactQueryBytes & ~keys.bytes) == 0
        && keys.compact.find(std::string_view(m_compactQuery.constData(), size_t(m_compactQuery.size())))
        != std::string_view::npos;
}

bool RecordListModel::before(const Entry* a, const Entry* b) const
{
    if (a->rank != b->rank)
        return a->rank < b->rank;
    if (m_setup.sortKey) {
        if (const int byKey = sortKeyOf(*a).compare(sortKeyOf(*b)); byKey != 0)
            return byKey < 0;
    }
    if (m_lessThan) {
        if (m_lessThan(*a->record, *b->record))
            return true;
        if (m_lessThan(*b->record, *a->record))
            return false;
    }
    return a->record->rowId() < b->record->rowId();
}

QByteArrayView RecordListModel::sortKeyOf(const Entry& entry) const
{
    return m_keys->recordSlots().sortKey(entry.slot, m_lease);
}

void RecordListModel::markChanged(Record& record)
{
    Entry* entry = entryOf(&record);
    if (!entry || entry->removed)
        return;
    m_changed.insert(entry);
}

// The rows past the first ones are put in order so many at a time, after a pause as the index's pieces are; the
// entries of the sort's order too, so that a search finds more of them in order.
void RecordListModel::orderLater()
{
    if (ordered() && rowsOrdered())
        return;
    // The pause counts from the return to the events after the last change: a change that took longer than the pause
    // would otherwise have a piece put in order before the views it changed are laid out and painted.
    m_ordering.stop();
    if (m_orderingPlanned)
        return;
    m_orderingPlanned = true;
    QTimer::singleShot(0, this, [this] {
        m_orderingPlanned = false;
        if (!ordered() || !rowsOrdered())
            m_ordering.start();
    });
}

// Puts more entries of the list in order, past the first inOrder ones, and gives how many are in order. Each piece
// does about as much work, however long the list: it copies the entries so many at a time, then splits the first
// part in two around one of its entries until it is small enough to be sorted, going on where the last piece stopped.
size_t RecordListModel::orderPiece(std::vector<Entry*>& list, size_t inOrder, Pending& pending)
{
    constexpr size_t part = 1024;
    if (pending.count == 0 || pending.base + pending.done != inOrder || pending.base + pending.count != list.size()) {
        pending = Pending();
        pending.base = inOrder;
        pending.count = list.size() - inOrder;
        pending.lease = m_keys->lease();
        pending.ranked.reserve(pending.count);
        pending.bounds.push_back(pending.count);
    }
    std::vector<KeyRanked>& ranked = pending.ranked;
    const auto less = [this](const KeyRanked& a, const KeyRanked& b) { return rankedLess(a, b); };
    // Each entry copied or compared is a step; sorting a part counts its comparisons.
    size_t steps = 0;
    constexpr size_t budget = Tuning::orderingStepsPerPiece;
    for (auto it = list.begin() + qsizetype(pending.base + ranked.size());
         ranked.size() < pending.count && steps < budget; ++it, ++steps)
        ranked.push_back({(*it)->rank, *it, sortKeyOf(**it)});
    const size_t from = pending.done;
    while (ranked.size() == pending.count && pending.done < pending.count && steps < budget) {
        const size_t end = pending.bounds.back();
        const auto at = [&ranked](size_t i) { return ranked.begin() + qsizetype(i); };
        if (!pending.splitting) {
            if (end - pending.done <= part) {
                std::sort(at(pending.done), at(end), less);
                steps += (end - pending.done) * 10;
                pending.done = end;
                pending.bounds.pop_back();
                continue;
            }
            // The middle one of the first, middle and last entries goes last, and the part is split around it.
            const auto first = at(pending.done);
            const auto middle = at(pending.done + (end - pending.done) / 2);
            const auto last = at(end - 1);
            if (less(*middle, *first))
                std::iter_swap(middle, first);
            if (less(*last, *middle)) {
                std::iter_swap(last, middle);
                if (less(*middle, *first))
                    std::iter_swap(middle, first);
            }
            std::iter_swap(middle, last);
            pending.splitting = true;
            pending.split = pending.scan = pending.done;
        }
        const KeyRanked& around = ranked[end - 1];
        const size_t stop = std::min(end - 1, pending.scan + (budget - steps));
        steps += stop - pending.scan;
        for (; pending.scan < stop; ++pending.scan) {
            if (less(ranked[pending.scan], around))
                std::swap(ranked[pending.scan], ranked[pending.split++]);
        }
        if (pending.scan == end - 1) {
            std::swap(ranked[pending.split], ranked[end - 1]);
            pending.splitting = false;
            // The entry split around stands where it belongs; it closes the first part, unless it is the last.
            pending.bounds.push_back(pending.split + 1 < end ? pending.split + 1 : pending.split);
        }
    }
    if (pending.done > from) {
        // The entries past those in order stay the same, in any order.
        auto to = list.begin() + qsizetype(pending.base + from);
        for (size_t i = from; i < ranked.size(); ++i)
            *to++ = ranked[i].entry;
    }
    const size_t inOrderNow = pending.base + pending.done;
    if (pending.done == pending.count)
        pending = Pending();
    return inOrderNow;
}

void RecordListModel::orderSome()
{
    if (ordered() && rowsOrdered())
        return;
    const LeaseSwap reading(m_lease, m_keys->lease());
    // One list at a time: the rows, which views read, before the entries of the sort's order.
    if (!m_rowsFollowSorted && !rowsOrdered()) {
        m_rowsInOrder = orderPiece(m_rows, m_rowsInOrder, m_rowsPending);
        return;
    }
    const size_t from = m_orderedRows;
    m_orderedRows = orderPiece(m_sorted, m_orderedRows, m_sortedPending);
    if (m_rowsFollowSorted) {
        std::copy(m_sorted.begin() + qsizetype(from), m_sorted.end(), m_rows.begin() + qsizetype(from));
        m_rowsInOrder = m_orderedRows;
    }
}

// Whatever reads the rows past those in order first puts the rest in order: no one ever sees another order than the
// whole sort's. Nothing of what the model answers changes meanwhile, hence const.
void RecordListModel::orderRows() const
{
    if (rowsOrdered())
        return;
    if (m_applying) {
        m_readWhileApplying = true;
        return;
    }
    if (m_rowsFollowSorted) {
        orderRest();
        return;
    }
    auto& self = *const_cast<RecordListModel*>(this);
    const LeaseSwap reading(self.m_lease, m_keys->lease());
    m_rowsPending = Pending();
    self.sortRanked(self.m_rows.begin() + qsizetype(m_rowsInOrder), self.m_rows.end());
    m_rowsInOrder = m_rows.size();
}

// Puts every entry in order, and the rows: what changes the rows one by one, or sorts them again, starts from there.
void RecordListModel::orderRest() const
{
    if (m_applying) {
        m_readWhileApplying = true;
        return;
    }
    auto& self = *const_cast<RecordListModel*>(this);
    if (!ordered()) {
        const LeaseSwap reading(self.m_lease, m_keys->lease());
        m_sortedPending = Pending();
        const auto from = self.m_sorted.begin() + qsizetype(m_orderedRows);
        self.sortRanked(from, self.m_sorted.end());
        if (m_rowsFollowSorted) {
            std::copy(from, self.m_sorted.end(), self.m_rows.begin() + qsizetype(m_orderedRows));
            m_rowsInOrder = m_rows.size();
        }
        self.m_orderedRows = m_sorted.size();
    }
    orderRows();
}

void RecordListModel::apply()
{
    // A few records added or edited take their places one by one: sorting every entry again would cost the window
    // more at each new record as the library grows.
    if (!m_removed && !m_resort && m_changed.size() + m_added.size() <= oneByOneLimit)
        applyEach();
    else
        applyAll();
}

void RecordListModel::sortAll(size_t firstRows)
{
    const LeaseSwap reading(m_lease, m_keys->lease());
    m_sortedPending = Pending();
    m_sorted.clear();
    m_sorted.reserve(m_storage.size());
    size_t place = 0;
    for (Entry& entry : m_storage) {
        if (!entry.removed) {
            if (entry.stale && m_setup.sortKey)
                slotOf(entry, place);
            if (entry.stale)
                refreshSortKey(entry);
            m_sorted.push_back(&entry);
        }
        ++place;
    }
    m_orderedRows = std::min(firstRows, m_sorted.size());
    if (m_orderedRows == m_sorted.size()) {
        sortRanked(m_sorted.begin(), m_sorted.end());
        return;
    }
    sortRanked(m_sorted.begin(), m_sorted.end(), m_sorted.begin() + qsizetype(m_orderedRows));
}

// Many keys share their first eight bytes (names of one make): their bytes are compared from here, and only equal keys
// reach the records.
template <class Made> bool RecordListModel::rankedLess(const Made& a, const Made& b) const
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if constexpr (requires { a.key; }) {
        if (const int byKey = a.key.compare(b.key); byKey != 0)
            return byKey < 0;
    }
    if (m_lessThan) {
        if (m_lessThan(*a.entry->record, *b.entry->record))
            return true;
        if (m_lessThan(*b.entry->record, *a.entry->record))
            return false;
    }
    return a.entry->record->rowId() < b.entry->record->rowId();
}

// Tens of thousands of records lie all over memory: the sort compares copies of their ranks side by side, and reaches
// the records only for equal ranks that the keys or setLessThan() tell apart. With nth before last, only the entries
// up to nth are put in order, the others following them in any order. The keys are read under a lease held by the
// caller.
void RecordListModel::sortRanked(
    std::vector<Entry*>::iterator first, std::vector<Entry*>::iterator last, std::vector<Entry*>::iterator nth)
{
    // The first rows of many: no entry ranked above the nth lowest rank can be among them. The ranks alone, eight bytes
    // each, set those apart, and only the others are compared in full.
    if (nth > first && nth != last && (nth - first) * 4 < last - first) {
        std::vector<quint64> ranks;
        ranks.reserve(size_t(last - first));
        for (auto it = first; it != last; ++it)
            ranks.push_back((*it)->rank);
        const auto highest = ranks.begin() + (nth - first - 1);
        std::nth_element(ranks.begin(), highest, ranks.end());
        last = std::partition(first, last, [bound = *highest](const Entry* entry) { return entry->rank <= bound; });
    }
    // Without a sort key, what is sorted is half as large: a list of every job sorts hundreds of thousands.
    struct Ranked {
        quint64 rank;
        Entry* entry;
    };
    const auto sortAs = [this, first, last, nth](auto made) {
        using Made = decltype(made);
        std::vector<Made> ranked;
        ranked.reserve(size_t(last - first));
        for (auto it = first; it != last; ++it) {
            Entry& entry = **it;
            made.rank = entry.rank;
            made.entry = &entry;
            if constexpr (requires { made.key; })
                made.key = sortKeyOf(entry);
            ranked.push_back(made);
        }
        const auto less = [this](const Made& a, const Made& b) { return rankedLess(a, b); };
        const auto end = ranked.begin() + (nth - first);
        if (end != ranked.end())
            std::nth_element(ranked.begin(), end, ranked.end(), less);
        std::sort(ranked.begin(), end, less);
        auto to = first;
        for (const Made& each : ranked)
            *to++ = each.entry;
    };
    if (m_setup.sortKey)
        sortAs(KeyRanked{});
    else
        sortAs(Ranked{});
}

// Each edited record keeps its row, moves, enters or leaves on its own; nothing else is looked at. Every edited record
// compares by its new keys and names from the start, while those not placed yet still stand where their old ones put
// them: the searches step over them, so that they only ever compare records in order.
void RecordListModel::applyEach()
{
    orderRest();
    // Rows come and go one by one from here, each where the order puts it: all stay in order.
    m_rowsInOrder = ~size_t(0);
    const LeaseSwap reading(m_lease, m_keys->lease());
    // A record added and edited in one turn is placed once, as added.
    const std::vector<Entry*> added = std::exchange(m_added, {});
    for (Entry* entry : added)
        m_changed.erase(entry);
    const std::vector<Entry*> changed(m_changed.begin(), m_changed.end());
    m_changed.clear();
    for (Entry* entry : changed) {
        forgetKeys(*entry);
        refreshSortKey(*entry);
        entry->unplaced = true;
    }
    for (Entry* entry : changed) {
        const auto sorted = std::find(m_sorted.begin(), m_sorted.end(), entry);
        if (!inPlace(m_sorted, sorted)) {
            const auto to = placedBound(m_sorted.begin(), m_sorted.end(), entry);
            if (to < sorted)
                std::rotate(to, sorted, sorted + 1);
            else
                std::rotate(sorted, sorted + 1, to);
        }
        entry->unplaced = false;
        placeRow(entry);
    }
    // Every entry already there is in place: each added one, new and without keys, goes where the order puts it.
    for (Entry* entry : added) {
        refreshSortKey(*entry);
        m_sorted.insert(placedBound(m_sorted.begin(), m_sorted.end(), entry), entry);
        placeRow(entry);
    }
    m_orderedRows = m_sorted.size();
}

void RecordListModel::placeRow(Entry* entry)
{
    const bool wanted = accepts(*entry);
    const int old = entry->listed ? int(std::find(m_rows.begin(), m_rows.end(), entry) - m_rows.begin()) : -1;
    if (old < 0) {
        if (!wanted)
            return;
        const int row = int(placedBound(m_rows.begin(), m_rows.end(), entry) - m_rows.begin());
        beginInsertRows({}, row, row);
        m_rows.insert(m_rows.begin() + row, entry);
        entry->listed = true;
        endInsertRows();
        return;
    }
    if (!wanted) {
        beginRemoveRows({}, old, old);
        m_rows.erase(m_rows.begin() + old);
        entry->listed = false;
        endRemoveRows();
        return;
    }
    const auto here = m_rows.begin() + old;
    if (inPlace(m_rows, here)) {
        emit dataChanged(index(old), index(old));
        return;
    }
    entry->unplaced = true;
    const int destination = int(placedBound(m_rows.begin(), m_rows.end(), entry) - m_rows.begin());
    entry->unplaced = false;
    beginMoveRows({}, old, old, {}, destination);
    if (destination < old)
        std::rotate(m_rows.begin() + destination, here, here + 1);
    else
        std::rotate(here, here + 1, m_rows.begin() + destination);
    endMoveRows();
    const int now = destination < old ? destination : destination - 1;
    emit dataChanged(index(now), index(now));
}

// Whether the entry at here comes after the placed entry before it and before the placed entry after it.
bool RecordListModel::inPlace(const std::vector<Entry*>& list, std::vector<Entry*>::const_iterator here) const
{
    for (auto previous = here; previous != list.begin();) {
        if (!(*--previous)->unplaced) {
            if (!before(*previous, *here))
                return false;
            break;
        }
    }
    for (auto next = here + 1; next != list.end(); ++next) {
        if (!(*next)->unplaced)
            return before(*here, *next);
    }
    return true;
}

// The first place in [first, last) where every placed entry before it comes before the entry and none after it does;
// unplaced entries are stepped over.
std::vector<RecordListModel::Entry*>::iterator RecordListModel::placedBound(
    std::vector<Entry*>::iterator first, std::vector<Entry*>::iterator last, const Entry* entry) const
{
    while (first < last) {
        const auto middle = first + (last - first) / 2;
        auto probe = middle;
        while (probe < last && (*probe)->unplaced)
            ++probe;
        if (probe < last && before(*probe, entry))
            first = probe + 1;
        else
            last = middle;
    }
    return first;
}

// One pass over every record: the rows that go are removed, those that stay are put in order if they moved, and
// those that come are inserted, each run of neighbours with one signal.
void RecordListModel::applyAll()
{
    // A new query or filter alone leaves the entries as they are: those not yet in order are put in order only
    // among the rows they give.
    if (!m_added.empty() || m_resort || m_removed || !m_changed.empty())
        orderRest();
    m_rowsPending = Pending();
    const LeaseSwap reading(m_lease, m_keys->lease());
    std::vector<Entry*> changed(m_changed.begin(), m_changed.end());
    m_changed.clear();
    for (Entry* entry : changed)
        forgetKeys(*entry);
    if (!m_added.empty() || m_resort || !changed.empty()) {
        sortAll();
    } else if (m_removed) {
        std::erase_if(m_sorted, [](const Entry* entry) { return entry->removed; });
        m_orderedRows = m_sorted.size();
    }
    m_resort = false;
    m_added.clear();

    // The records are asked in the order of memory, which their keys follow: in the rows' order, the keys of a large
    // library would be reached all over memory, each a miss of the caches.
    // An entry's keys are mostly at its own place, when the keys were made ahead in the store's order too.
    const bool searching = !m_foldedQuery.isEmpty() && m_setup.searchText;
    size_t place = 0;
    for (Entry& entry : m_storage) {
        if (searching && !entry.removed)
            slotOf(entry, place);
        entry.wanted = !entry.removed && accepts(entry);
        ++place;
    }
    std::vector<Entry*> wanted;
    wanted.reserve(m_sorted.size());
    // The entries lie all over memory: those a few ahead are asked for while these are looked at.
    constexpr qsizetype ahead = 16;
    bool inserting = false;
    const auto want = [&wanted, &inserting](auto first, auto last) {
        for (auto it = first; it != last; ++it) {
            if (last - it > ahead)
                __builtin_prefetch(*(it + ahead));
            if ((*it)->wanted) {
                wanted.push_back(*it);
                inserting = inserting || !(*it)->listed;
            }
        }
        return wanted.size();
    };
    const size_t placed
        = want(m_sorted.begin(), m_sorted.begin() + qsizetype(std::min(m_orderedRows, m_sorted.size())));
    want(m_sorted.begin() + qsizetype(std::min(m_orderedRows, m_sorted.size())), m_sorted.end());
    // The rows in order once they are changed: all of them, unless the entries are not all in order yet. Then the
    // rows given by those in order come first, those given by the others follow them, and the first of these are put
    // in order as the list's first rows are.
    size_t rowsInOrder = wanted.size();
    bool follow = false;
    if (!ordered()) {
        if (wanted.size() == m_sorted.size()) {
            follow = true;
            rowsInOrder = m_orderedRows;
        } else {
            rowsInOrder = std::min(wanted.size(), std::max(placed, Tuning::rowsOrderedFirst));
            const auto from = wanted.begin() + qsizetype(placed);
            const auto to = wanted.begin() + qsizetype(rowsInOrder);
            sortRanked(from, wanted.end(), to);
        }
        // The rows in order may have been read: any that stays must stay among those in order, or putting the others
        // in order later would move it without a word. They are in order, so the last of them that stays says it.
        const size_t read = std::min({m_rowsInOrder, m_rowsRead, m_rows.size()});
        const auto lastRead = std::find_if(m_rows.rbegin() + qsizetype(m_rows.size() - read), m_rows.rend(),
            [](const Entry* entry) { return entry->wanted; });
        if (lastRead != m_rows.rend() && (rowsInOrder == 0 || before(wanted[rowsInOrder - 1], *lastRead))) {
            // Those up to it are put in order too, the others following them.
            const Entry* last = *lastRead;
            const auto rest = wanted.begin() + qsizetype(rowsInOrder);
            const auto upTo
                = std::partition(rest, wanted.end(), [this, last](const Entry* entry) { return !before(last, entry); });
            sortRanked(rest, upTo);
            rowsInOrder = size_t(upTo - wanted.begin());
            follow = false;
        }
    }
    arrangeUnorderedRows(wanted, placed);
    // A row read while the rows change is to be past those in order when it comes after the last of them.
    m_lastInOrder = rowsInOrder < wanted.size() ? (rowsInOrder > 0 ? wanted[rowsInOrder - 1] : nullptr) : nullptr;
    m_unorderedAhead = rowsInOrder < wanted.size();
    m_applying = true;
    m_readWhileApplying = false;
    removeRows();
    if (inserting) {
        reorderRows(wanted);
        insertRows(wanted);
    } else if (wanted != m_rows) {
        reorderRows(wanted);
    }
    m_applying = false;
    m_rowsFollowSorted = follow;
    m_rowsInOrder = rowsInOrder;
    if (m_readWhileApplying && !rowsOrdered()) {
        const int from = int(m_rowsInOrder);
        orderRows();
        emit dataChanged(index(from), index(int(m_rows.size()) - 1));
    }
    orderLater();

    if (!changed.empty()) {
        const std::unordered_set<Entry*> edited(changed.begin(), changed.end());
        for (int row = 0; row < int(m_rows.size()); ++row) {
            if (edited.contains(m_rows[size_t(row)]))
                emit dataChanged(index(row), index(row));
        }
    }
    if (m_removed) {
        m_removed = false;
        dropRemovedEntries();
    }
}

// No one has read the rows past those in order: they are arranged as the new rows will be, without a word, those
// that stay first in the new rows' order and those that go after them. Those that go then go as one run, and those
// that stay seldom have to move. When the rows follow the sort's entries, theirs are those the entries not in order
// gave, wanted from placed on.
void RecordListModel::arrangeUnorderedRows(const std::vector<Entry*>& wanted, size_t placed)
{
    if (rowsOrdered())
        return;
    const auto tail = m_rows.begin() + qsizetype(m_rowsInOrder);
    std::vector<Entry*> arranged;
    arranged.reserve(size_t(m_rows.end() - tail));
    if (m_rowsFollowSorted) {
        arranged.assign(wanted.begin() + qsizetype(placed), wanted.end());
    } else {
        for (auto it = tail; it != m_rows.end(); ++it)
            (*it)->unordered = true;
        std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(arranged),
            [](const Entry* entry) { return entry->unordered; });
        for (auto it = tail; it != m_rows.end(); ++it)
            (*it)->unordered = false;
    }
    std::copy_if(tail, m_rows.end(), std::back_inserter(arranged), [](const Entry* entry) { return !entry->wanted; });
    std::copy(arranged.begin(), arranged.end(), tail);
}

// The rows not wanted go, each run of neighbours with one signal; every entry says whether it is wanted.
void RecordListModel::removeRows()
{
    m_tail = std::move(m_rows);
    m_rows.clear();
    m_rows.reserve(m_tail.size());
    m_tailStart = 0;
    const qsizetype count = qsizetype(m_tail.size());
    // The entries lie all over memory: those a few rows ahead are asked for while these are looked at.
    constexpr qsizetype ahead = 16;
    const auto wantedAt = [this, count](qsizetype i) {
        if (i + ahead < count)
            __builtin_prefetch(m_tail[size_t(i + ahead)]);
        return m_tail[size_t(i)]->wanted;
    };
    while (m_tailStart < count) {
        if (wantedAt(m_tailStart)) {
            m_rows.push_back(m_tail[size_t(m_tailStart++)]);
            continue;
        }
        qsizetype end = m_tailStart;
        while (end < count && !wantedAt(end))
            ++end;
        const int first = int(m_rows.size());
        beginRemoveRows({}, first, first + int(end - m_tailStart) - 1);
        for (qsizetype i = m_tailStart; i < end; ++i)
            m_tail[size_t(i)]->listed = false;
        m_tailStart = end;
        endRemoveRows();
    }
    m_tail.clear();
    m_tailStart = 0;
}

void RecordListModel::reorderRows(const std::vector<Entry*>& wanted)
{
    std::vector<Entry*> kept;
    kept.reserve(m_rows.size());
    for (Entry* entry : wanted) {
        if (entry->listed)
            kept.push_back(entry);
    }
    if (kept == m_rows)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the rows held by persistent indexes are looked for: a few, among tens of thousands.
    const QModelIndexList from = persistentIndexList();
    std::unordered_map<const Entry*, int> newRows;
    for (const QModelIndex& old : from)
        newRows.emplace(m_rows[size_t(old.row())], -1);
    for (int row = 0; !newRows.empty() && row < int(kept.size()); ++row) {
        if (const auto held = newRows.find(kept[size_t(row)]); held != newRows.end())
            held->second = row;
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from)
        to.append(index(newRows.at(m_rows[size_t(old.row())]), old.column()));
    m_rows = std::move(kept);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordListModel::insertRows(const std::vector<Entry*>& wanted)
{
    m_tail = std::move(m_rows);
    m_rows.clear();
    m_rows.reserve(wanted.size());
    m_tailStart = 0;
    const size_t count = wanted.size();
    size_t i = 0;
    while (i < count) {
        if (wanted[i]->listed) {
            m_rows.push_back(m_tail[size_t(m_tailStart++)]);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < count && !wanted[end]->listed)
            ++end;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(end - i) - 1);
        for (; i < end; ++i) {
            m_rows.push_back(wanted[i]);
            wanted[i]->listed = true;
        }
        endInsertRows();
    }
    m_tail.clear();
    m_tailStart = 0;
}

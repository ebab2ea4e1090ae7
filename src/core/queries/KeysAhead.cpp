#include "KeysAhead.h"

#include "LibrarySearch.h"
#include "RecordKeySlots.h"
#include "model/Record.h"

#include "platform/BackgroundWork.h"
#include "platform/FreedMemory.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace {

constexpr size_t chunkSize = LibrarySearch::Tuning::recordsPerKeyTask;
constexpr int aheadPriority = LibrarySearch::Tuning::aheadPriority;
// The sort keys of every kind are made before the other work that can wait (search keys, the search's folded texts):
// each list needs its sort keys to be shown at all, and its search keys only at its first search.
constexpr int sortKeysPriority = aheadPriority + 1;

template <class T> std::vector<T> slice(std::vector<T>& from, size_t first, size_t end)
{
    return {std::make_move_iterator(from.begin() + qsizetype(first)),
        std::make_move_iterator(from.begin() + qsizetype(end))};
}

} // namespace

QByteArray KeysAhead::SortKeys::of(const QStringList& texts)
{
    if (const auto seen = m_met.constFind(texts); seen != m_met.cend())
        return *seen;
    QByteArray made = m_key(texts);
    if (m_met.size() < textsKept)
        m_met.insert(texts, made);
    return made;
}

KeysAhead::Made KeysAhead::makeSortKeys(std::vector<QStringList> texts, const SortKeyMaker& sortKey, SortKeys* onWindow)
{
    // End to end, and kept in one allocation of their size once made: a key of its own per record would be one of
    // tens of thousands of small blocks kept among the room of the texts they were made from, freed after them, which
    // the heap could then lend to little else.
    // Many records share their texts (the vehicles of one model): a text met before in the run copies its key rather
    // than have it made again.
    // The window's thread makes the runs no worker began one after the other, with the keys of the runs before.
    std::function<QByteArray(const QStringList&)> ownKey;
    if (!onWindow)
        ownKey = sortKey();
    const auto keyOf
        = [&ownKey, onWindow](const QStringList& text) { return onWindow ? onWindow->of(text) : ownKey(text); };
    QByteArray keys;
    Made made;
    made.sortEnds.reserve(texts.size());
    QHash<QStringList, std::pair<quint32, quint32>> met;
    met.reserve(qsizetype(texts.size()));
    for (const QStringList& text : texts) {
        const quint32 begin = quint32(keys.size());
        if (const auto seen = met.constFind(text); seen != met.cend()) {
            const auto [from, to] = *seen;
            keys.resize(qsizetype(begin + to - from));
            std::memcpy(keys.data() + begin, keys.constData() + from, to - from);
        } else {
            keys += keyOf(text);
            met.insert(text, {begin, quint32(keys.size())});
        }
        made.sortEnds.push_back(quint32(keys.size()));
    }
    texts = {};
    made.sort = QByteArray(keys.constData(), keys.size());
    return made;
}

KeysAhead::Made KeysAhead::makeSearchBlock(std::vector<QString> texts, bool compact)
{
    Made made;
    made.sizes.reserve(texts.size());
    for (const QString& text : texts) {
        RecordKeySlots::Keys keys;
        RecordKeySlots::makeSearchKeys(text, compact, keys);
        made.texts += keys.search;
        made.texts += keys.compact;
        made.sizes.push_back(
            {quint32(keys.search.size()), quint32(keys.compact.size()), RecordKeySlots::bytesIn(keys.search)});
    }
    made.texts.squeeze();
    return made;
}

template <class Text, class Make>
void KeysAhead::spawn(
    std::vector<Chunk>& chunks, std::vector<Text>& texts, int priority, const std::function<void()>& done, Make make)
{
    const size_t count = texts.size();
    for (size_t first = 0; first < count; first += chunkSize) {
        auto work = std::make_shared<Claimed>();
        work->make = [part = slice(texts, first, std::min(first + chunkSize, count)), make, done]() mutable {
            // The texts were read by other threads: freed on the window's thread, they would take the locks of those
            // threads' heaps, which a worker that gives way to every other program may hold for long. There the keys
            // are made of texts shared, and another thread lets go of them.
            const bool onWindow = BackgroundWork::onWindowThread();
            Made made = onWindow ? make(part) : make(std::exchange(part, {}));
            done();
            if (onWindow)
                QThreadPool::globalInstance()->start([texts = std::exchange(part, {})]() mutable { texts = {}; });
            return made;
        };
        chunks.push_back({first, work,
            QtConcurrent::task([work] {
                if (work->claimed.exchange(true))
                    return Made();
                BackgroundWork::yieldToWindow();
                return std::exchange(work->make, {})();
            })
                .onThreadPool(BackgroundWork::pool())
                .withPriority(priority)
                .spawn()});
    }
}

void KeysAhead::start(Texts texts, const SortKeyMaker& sortKey, bool compact)
{
    if (m_chunksLeft > 0 || texts.records.empty())
        return;
    m_for = std::move(texts.records);
    m_changedMeanwhile.clear();
    m_sortChunks.clear();
    m_searchChunks.clear();
    const size_t count = m_for.size();
    const bool sorted = sortKey && texts.sort.size() == count;
    const bool searched = texts.search.size() == count;
    const size_t chunksPerKind = (count + chunkSize - 1) / chunkSize;
    // The texts were read on worker threads and each chunk frees its own once folded: when the last chunk is done,
    // the pages they took, spread over the workers' heaps between the keys kept, go back to the system.
    auto running = std::make_shared<std::atomic<size_t>>((sorted ? chunksPerKind : 0) + (searched ? chunksPerKind : 0));
    const std::function<void()> chunkDone = [running] {
        if (running->fetch_sub(1) == 1)
            FreedMemory::giveBackWhenIdle();
    };
    if (sorted) {
        // Made the first time the window's thread makes a run.
        auto onWindow = std::make_shared<std::optional<SortKeys>>();
        spawn(m_sortChunks, texts.sort, sortKeysPriority, chunkDone, [sortKey, onWindow](auto part) {
            if (!BackgroundWork::onWindowThread())
                return makeSortKeys(std::move(part), sortKey, nullptr);
            if (!*onWindow)
                onWindow->emplace(sortKey);
            return makeSortKeys(std::move(part), sortKey, &**onWindow);
        });
    }
    if (searched)
        spawn(m_searchChunks, texts.search, aheadPriority, chunkDone,
            [compact](auto part) { return makeSearchBlock(std::move(part), compact); });
    m_chunksLeft = m_sortChunks.size() + m_searchChunks.size();
    if (m_chunksLeft == 0) {
        m_for.clear();
        return;
    }
    // Taken in only when a list asks for them: taking them in as they come would keep this thread busy while the
    // program starts. The records' slots are their places, when no record has one yet: the keys are then taken in
    // without a look into the hash, and the lists that walk the kind in the store's order find them there too.
    if (!m_into.placeInOrder(m_for, sorted))
        m_into.reserve(count, sorted);
}

// The block of search keys the workers made is kept as it is, as a page of its own (a copy would leave the workers'
// heaps with the room of the first). A run that no worker began is made here rather than waited for; one that a worker
// is still at is left, as that worker gives way to this thread and to every other program.
bool KeysAhead::take(Chunk& chunk)
{
    Made made;
    if (chunk.work && !chunk.work->claimed.exchange(true))
        made = std::exchange(chunk.work->make, {})();
    else if (chunk.keys.isFinished())
        made = chunk.keys.takeResult();
    else
        return false;
    chunk.taken = true;
    chunk.work.reset();
    chunk.keys = {};
    const char* texts = made.sizes.empty() ? nullptr : m_into.keepPage(std::move(made.texts));
    const char* sortKeys = made.sortEnds.empty() ? nullptr : m_into.keepSortPage(std::move(made.sort));
    const size_t count = std::max(made.sortEnds.size(), made.sizes.size());
    for (size_t i = 0; i < count; ++i) {
        // The records' slots are mostly in the order the keys were made in: the first keys taken in made them so.
        const size_t place = chunk.first + i;
        const Record& record = *m_for[place];
        const bool stale = m_changedMeanwhile.contains(&record);
        if (texts) {
            const auto [searchSize, compactSize, bytes] = made.sizes[i];
            if (stale)
                m_into.countUnread(searchSize + compactSize);
            else
                m_into.takeSearchKeys(record, texts, searchSize, compactSize, bytes, place);
            texts += searchSize + compactSize;
        } else if (!stale) {
            const quint32 begin = i == 0 ? 0 : made.sortEnds[i - 1];
            QByteArray key = QByteArray::fromRawData(sortKeys + begin, qsizetype(made.sortEnds[i] - begin));
            m_into.takeSortKey(record, key, place);
        }
    }
    if (--m_chunksLeft == 0) {
        letGoLater(std::make_shared<std::vector<std::shared_ptr<Record>>>(std::move(m_for)), 0);
        m_for.clear();
        m_changedMeanwhile.clear();
    }
    return true;
}

// Letting go of every record reaches each of them, all over memory, and so does hashing the slots of those placed in
// order: both done so many at a time after a pause, rather than at once while a list waits for these keys or a key is
// typed.
void KeysAhead::letGoLater(std::shared_ptr<std::vector<std::shared_ptr<Record>>> records, size_t from)
{
    constexpr size_t perPiece = 4096;
    QTimer::singleShot(LibrarySearch::Tuning::readingPause, &m_later, [this, records, from] {
        const size_t end = std::min(records->size(), from + perPiece);
        for (size_t i = from; i < end; ++i)
            (*records)[i].reset();
        if (m_into.hashSome(perPiece) || end < records->size())
            letGoLater(records, end);
    });
}

// A run a worker is still at is left to it: until its keys come, those who asked make the keys of its records as they
// need them, so it counts as made from now on (its claim is let go to say so).
void KeysAhead::awaitAll(std::vector<Chunk>& chunks)
{
    for (Chunk& chunk : chunks) {
        if (!chunk.taken && !take(chunk))
            chunk.work.reset();
    }
}

void KeysAhead::awaitSortKeys()
{
    awaitAll(m_sortChunks);
}

void KeysAhead::awaitSearchKeys()
{
    awaitAll(m_searchChunks);
}

bool KeysAhead::takeSearchKeysIfMade(bool& moreToTake, qint64 turnNanoseconds, bool makeNotBegun)
{
    moreToTake = false;
    QElapsedTimer turn;
    turn.start();
    if (makeNotBegun) {
        bool madeOne = false;
        for (Chunk& chunk : m_searchChunks) {
            if (madeOne && turn.nsecsElapsed() > turnNanoseconds)
                return false;
            if (!chunk.taken && chunk.work && !chunk.work->claimed)
                madeOne = take(chunk) || madeOne;
        }
    }
    const bool made = std::all_of(m_searchChunks.begin(), m_searchChunks.end(), [](const Chunk& chunk) {
        return chunk.taken || !chunk.work || (chunk.work->claimed && chunk.keys.isFinished());
    });
    if (!made)
        return false;
    bool tookOne = false;
    for (Chunk& chunk : m_searchChunks) {
        if (chunk.taken)
            continue;
        if (tookOne && turn.nsecsElapsed() > turnNanoseconds) {
            moreToTake = true;
            return false;
        }
        if (!take(chunk))
            chunk.work.reset();
        tookOne = true;
    }
    return true;
}

void KeysAhead::changed(const Record& record)
{
    if (m_chunksLeft > 0)
        m_changedMeanwhile.insert(&record);
}

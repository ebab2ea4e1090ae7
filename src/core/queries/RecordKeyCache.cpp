#include "RecordKeyCache.h"

#include "model/ModelContext.h"

#include "platform/FreedMemory.h"
#include "platform/NamedChild.h"
#include "platform/Text.h"

#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>

namespace {

// Below this many records per task, starting one costs more than it saves; above it, work that the user waits for
// meanwhile (a screen's figures worked out by the shared workers) would wait long for a worker.
constexpr size_t chunkSize = 1024;
// Behind every other work of the shared workers.
constexpr int aheadPriority = -1;
// Between two pieces of a block's texts read on the context's thread: that thread stays free most of the time while
// the window is new and the user begins.
constexpr int readingPause = 8;

template <class T> std::vector<T> slice(std::vector<T>& from, size_t first, size_t end)
{
    return {std::make_move_iterator(from.begin() + qsizetype(first)),
        std::make_move_iterator(from.begin() + qsizetype(end))};
}

} // namespace

RecordKeyCache& RecordKeyCache::of(ModelContext& context, const QString& name, RecordType type, const Readers& readers)
{
    const QString objectName = QStringLiteral("recordKeys:") + name;
    return namedChild<RecordKeyCache>(
        context, objectName, [&] { return new RecordKeyCache(context, type, readers, &context); });
}

std::unique_ptr<RecordKeyCache> RecordKeyCache::unshared(ModelContext& context, RecordType type, const Readers& readers)
{
    return std::unique_ptr<RecordKeyCache>(new RecordKeyCache(context, type, readers, nullptr));
}

RecordKeyCache::RecordKeyCache(ModelContext& context, RecordType type, Readers readers, QObject* parent)
    : QObject(parent), m_type(type), m_readers(std::move(readers))
{
    connect(&context, &ModelContext::recordChanged, this, [this](Record* record) {
        if (record->type() == m_type)
            forget(*record);
        else if (m_readers)
            m_readers(*record, [this](Record& reader) { forget(reader); });
    });
    connect(&context, &ModelContext::recordRemoved, this, [this](Record* record) {
        if (record->type() != m_type)
            return;
        if (const auto found = m_slotOf.constFind(record); found != m_slotOf.cend()) {
            Slot& slot = m_slots[*found];
            dropSearchKeys(slot);
            slot = Slot();
            if (*found < m_sortKeys.size())
                m_sortKeys[*found] = QByteArray();
            m_vacantSlots.push_back(*found);
            m_slotOf.erase(found);
        }
        // Its address may come back with another record.
        if (!m_blockRecords.empty())
            m_outOfBlock.insert(record);
    });
}

void RecordKeyCache::makeSearchKeys(const QString& text, bool compact, Keys& into)
{
    const QString folded = Text::folded(text);
    // toUtf8() keeps room for the widest encoding; a key lives as long as its record, so it gives the rest back.
    into.search = folded.toUtf8();
    into.search.squeeze();
    if (compact) {
        into.compact = Text::compact(folded).toUtf8();
        into.compact.squeeze();
    }
    into.hasSearch = true;
}

quint32 RecordKeyCache::slotOf(const Record& record)
{
    auto found = m_slotOf.find(&record);
    if (found != m_slotOf.end())
        return *found;
    quint32 slot = 0;
    if (!m_vacantSlots.empty()) {
        slot = m_vacantSlots.back();
        m_vacantSlots.pop_back();
    } else {
        slot = quint32(m_slots.size());
        m_slots.emplace_back();
    }
    m_slotOf.insert(&record, slot);
    return slot;
}

RecordKeyCache::SearchView RecordKeyCache::searchKeys(quint32 slot) const
{
    const Slot& kept = m_slots[slot];
    return {std::string_view(kept.search, kept.searchSize),
        std::string_view(kept.search + kept.searchSize, kept.compactSize)};
}

std::optional<RecordKeyCache::SearchView> RecordKeyCache::searchKeys(const Record& record) const
{
    const auto found = m_slotOf.constFind(&record);
    if (found == m_slotOf.cend() || !m_slots[*found].hasSearch)
        return std::nullopt;
    return searchKeys(*found);
}

void RecordKeyCache::keepSearchKeys(quint32 slot, const QString& text, bool compact)
{
    Keys made;
    makeSearchKeys(text, compact, made);
    Slot& kept = m_slots[slot];
    dropSearchKeys(kept);
    keepSearchBytes(kept, std::string_view(made.search.constData(), size_t(made.search.size())),
        std::string_view(made.compact.constData(), size_t(made.compact.size())));
}

RecordKeyCache::SearchView RecordKeyCache::keepSearchKeys(const Record& record, const QString& text, bool compact)
{
    const quint32 slot = slotOf(record);
    keepSearchKeys(slot, text, compact);
    return searchKeys(slot);
}

void RecordKeyCache::keepSortKey(quint32 slot, QByteArray key)
{
    if (m_sortKeys.size() <= slot)
        m_sortKeys.resize(m_slots.size());
    m_sortKeys[slot] = std::move(key);
    m_sortKeys[slot].squeeze();
    m_slots[slot].hasSort = true;
}

void RecordKeyCache::dropSearchKeys(Slot& slot)
{
    if (slot.hasSearch) {
        m_keptBytes -= slot.searchSize + slot.compactSize;
        m_forgottenBytes += slot.searchSize + slot.compactSize;
    }
    slot.search = nullptr;
    slot.searchSize = slot.compactSize = 0;
    slot.hasSearch = false;
}

// Keys made here one record at a time go into the last page while it has room: a page is never grown, as that could
// move the bytes of the keys it holds.
void RecordKeyCache::keepSearchBytes(Slot& slot, std::string_view search, std::string_view compact)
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
    slot.hasSearch = true;
    m_keptBytes += size_t(size);
}

void RecordKeyCache::compactPages()
{
    std::vector<QByteArray> pages = std::move(m_pages);
    m_pages.clear();
    m_pages.emplace_back();
    m_pages.back().reserve(qsizetype(m_keptBytes));
    m_keptBytes = m_forgottenBytes = 0;
    for (Slot& slot : m_slots) {
        if (slot.hasSearch)
            keepSearchBytes(slot, std::string_view(slot.search, slot.searchSize),
                std::string_view(slot.search + slot.searchSize, slot.compactSize));
    }
}

void RecordKeyCache::forget(Record& record)
{
    if (const auto found = m_slotOf.constFind(&record); found != m_slotOf.cend()) {
        Slot& slot = m_slots[*found];
        dropSearchKeys(slot);
        slot.hasSort = false;
        // A record changed: the views of the search keys handed out are no longer read, so the bytes may move.
        if (m_forgottenBytes > 64 * 1024 && m_forgottenBytes > m_keptBytes)
            compactPages();
    }
    if (m_chunksLeft > 0)
        m_changedMeanwhile.insert(&record);
    if (!m_blockRecords.empty())
        m_outOfBlock.insert(&record);
}

RecordKeyCache::Made RecordKeyCache::makeSortKeys(std::vector<QStringList> texts, const SortKeyMaker& sortKey)
{
    const auto key = sortKey();
    Made made;
    made.sort.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        made.sort[i] = key(texts[i]);
        made.sort[i].squeeze();
    }
    return made;
}

RecordKeyCache::Made RecordKeyCache::makeSearchBlock(std::vector<QString> texts, bool compact)
{
    Made made;
    made.sizes.reserve(texts.size());
    for (const QString& text : texts) {
        Keys keys;
        makeSearchKeys(text, compact, keys);
        made.texts += keys.search;
        made.texts += keys.compact;
        made.sizes.emplace_back(quint32(keys.search.size()), quint32(keys.compact.size()));
    }
    made.texts.squeeze();
    return made;
}

void RecordKeyCache::makeAhead(Texts texts, const SortKeyMaker& sortKey, bool compact)
{
    if (m_chunksLeft > 0 || texts.records.empty())
        return;
    m_aheadFor = std::move(texts.records);
    m_changedMeanwhile.clear();
    m_sortChunks.clear();
    m_searchChunks.clear();
    const size_t count = m_aheadFor.size();
    const size_t size = chunkSize;
    const bool sorted = sortKey && texts.sort.size() == count;
    const bool searched = texts.search.size() == count;
    const size_t chunksPerKind = (count + size - 1) / size;
    // The texts were read on worker threads and each chunk frees its own once folded: when the last chunk is done,
    // the pages they took, spread over the workers' heaps between the keys kept, go back to the system.
    auto running = std::make_shared<std::atomic<size_t>>((sorted ? chunksPerKind : 0) + (searched ? chunksPerKind : 0));
    const auto chunkDone = [running] {
        if (running->fetch_sub(1) == 1)
            FreedMemory::giveBack();
    };
    if (sorted) {
        for (size_t first = 0; first < count; first += size) {
            auto part = slice(texts.sort, first, std::min(first + size, count));
            m_sortChunks.push_back({first,
                QtConcurrent::task([part = std::move(part), sortKey, chunkDone]() mutable {
                    Made made = makeSortKeys(std::exchange(part, {}), sortKey);
                    chunkDone();
                    return made;
                })
                    .withPriority(aheadPriority)
                    .spawn()});
        }
    }
    if (searched) {
        for (size_t first = 0; first < count; first += size) {
            auto part = slice(texts.search, first, std::min(first + size, count));
            m_searchChunks.push_back({first,
                QtConcurrent::task([part = std::move(part), compact, chunkDone]() mutable {
                    Made made = makeSearchBlock(std::exchange(part, {}), compact);
                    chunkDone();
                    return made;
                })
                    .withPriority(aheadPriority)
                    .spawn()});
        }
    }
    m_chunksLeft = m_sortChunks.size() + m_searchChunks.size();
    if (m_chunksLeft == 0) {
        m_aheadFor.clear();
        return;
    }
    // Taken in only when a list asks for them: taking them in as they come would keep this thread busy while the
    // program starts.
    m_slotOf.reserve(qsizetype(m_slotOf.size() + count));
    m_slots.reserve(m_slots.size() + count);
    if (!m_sortChunks.empty())
        m_sortKeys.reserve(m_slots.size() + count);
}

// The block of search keys the workers made is kept as it is, as a page of its own (a copy would leave the workers'
// heaps with the room of the first).
void RecordKeyCache::take(Chunk& chunk)
{
    chunk.taken = true;
    Made made = chunk.keys.takeResult();
    const char* texts = nullptr;
    if (!made.sizes.empty()) {
        m_pages.push_back(std::move(made.texts));
        texts = m_pages.back().constData();
    }
    const size_t count = std::max(made.sort.size(), made.sizes.size());
    for (size_t i = 0; i < count; ++i) {
        const Record* record = m_aheadFor[chunk.first + i].get();
        const char* search = texts;
        if (texts)
            texts += made.sizes[i].first + made.sizes[i].second;
        if (record->isDeleted() || m_changedMeanwhile.contains(record)) {
            if (search)
                m_forgottenBytes += made.sizes[i].first + made.sizes[i].second;
            continue;
        }
        const quint32 at = slotOf(*record);
        Slot& slot = m_slots[at];
        if (!made.sort.empty() && !slot.hasSort) {
            if (m_sortKeys.size() <= at)
                m_sortKeys.resize(m_slots.size());
            m_sortKeys[at] = std::move(made.sort[i]);
            slot.hasSort = true;
        }
        if (search && !slot.hasSearch) {
            slot.search = search;
            slot.searchSize = made.sizes[i].first;
            slot.compactSize = made.sizes[i].second;
            slot.hasSearch = true;
            m_keptBytes += slot.searchSize + slot.compactSize;
        } else if (search) {
            m_forgottenBytes += made.sizes[i].first + made.sizes[i].second;
        }
    }
    if (--m_chunksLeft == 0) {
        m_aheadFor.clear();
        m_changedMeanwhile.clear();
    }
}

void RecordKeyCache::awaitAll(std::vector<Chunk>& chunks)
{
    for (Chunk& chunk : chunks) {
        if (!chunk.taken)
            take(chunk);
    }
}

void RecordKeyCache::awaitSortKeys()
{
    awaitAll(m_sortChunks);
}

void RecordKeyCache::awaitSearchKeys()
{
    awaitAll(m_searchChunks);
    while (!m_toRead.empty())
        readPiece();
    takeFoldedPieces(true);
}

bool RecordKeyCache::takeSearchKeysIfMade()
{
    const bool made = std::all_of(m_searchChunks.begin(), m_searchChunks.end(),
        [](const Chunk& chunk) { return chunk.taken || chunk.keys.isFinished(); });
    if (made)
        awaitAll(m_searchChunks);
    return made;
}

void RecordKeyCache::takeFoldedPieces(bool wait)
{
    while (!m_foldingPieces.empty() && (wait || m_foldingPieces.front().isFinished())) {
        m_pieces.push_back(m_foldingPieces.front().takeResult());
        m_foldingPieces.pop_front();
    }
    if (blockComplete() && m_reading)
        m_reading->stop();
}

void RecordKeyCache::makeBlock(
    std::vector<std::shared_ptr<Record>> records, std::function<QString(const Record&)> searchText, size_t pieceSize)
{
    m_outOfBlock.clear();
    m_pieces.clear();
    m_foldingPieces.clear();
    m_pieceSize = pieceSize;
    m_blockRecords.resize(records.size());
    std::transform(records.begin(), records.end(), m_blockRecords.begin(), [](const auto& r) { return r.get(); });
    m_toRead = std::move(records);
    m_blockText = std::move(searchText);
    m_read = 0;
    if (m_toRead.empty())
        return;
    if (!m_reading) {
        m_reading = new QTimer(this);
        m_reading->setInterval(readingPause);
        connect(m_reading, &QTimer::timeout, this, [this] {
            if (!m_toRead.empty())
                readPiece();
            takeFoldedPieces(false);
        });
    }
    m_reading->start();
}

void RecordKeyCache::readPiece()
{
    const size_t end = std::min(m_read + m_pieceSize, m_toRead.size());
    std::vector<QString> texts;
    texts.reserve(end - m_read);
    for (size_t i = m_read; i < end; ++i)
        texts.push_back(m_blockText(*m_toRead[i]));
    m_foldingPieces.push_back(QtConcurrent::task([texts = std::move(texts)] {
        BlockPiece piece;
        piece.ends.reserve(texts.size());
        for (const QString& text : texts) {
            piece.texts += Text::folded(text).toUtf8();
            piece.ends.push_back(quint32(piece.texts.size()));
        }
        piece.texts.squeeze();
        return piece;
    })
                                  .withPriority(aheadPriority)
                                  .spawn());
    m_read = end;
    if (m_read < m_toRead.size())
        return;
    m_toRead = {};
    m_blockText = nullptr;
}

RecordKeyCache::BlockText RecordKeyCache::blockText(const Record& record, size_t& cursor) const
{
    // The walk skips the records deleted since the block was made, and meets those added since nowhere in it.
    size_t at = cursor;
    while (at < m_blockRecords.size() && m_blockRecords[at] != &record)
        ++at;
    if (at == m_blockRecords.size())
        return {};
    cursor = at + 1;
    if (m_outOfBlock.contains(&record))
        return {};
    if (at / m_pieceSize >= m_pieces.size())
        return {BlockText::pending};
    const BlockPiece& piece = m_pieces[at / m_pieceSize];
    const size_t index = at % m_pieceSize;
    const quint32 begin = index == 0 ? 0 : piece.ends[index - 1];
    return {BlockText::kept, std::string_view(piece.texts.constData() + begin, piece.ends[index] - begin)};
}

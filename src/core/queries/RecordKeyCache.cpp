#include "RecordKeyCache.h"

#include "model/ModelContext.h"

#include "platform/NamedChild.h"
#include "platform/Text.h"

#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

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
    return namedChild<RecordKeyCache>(context, objectName, [&] { return new RecordKeyCache(context, type, readers); });
}

RecordKeyCache::RecordKeyCache(ModelContext& context, RecordType type, Readers readers)
    : QObject(&context), m_type(type), m_readers(std::move(readers))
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
        m_keys.erase(record);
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

void RecordKeyCache::forget(Record& record)
{
    m_keys.erase(&record);
    if (m_chunksLeft > 0)
        m_changedMeanwhile.insert(&record);
    if (!m_blockRecords.empty())
        m_outOfBlock.insert(&record);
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
    if (sortKey && texts.sort.size() == count) {
        for (size_t first = 0; first < count; first += size) {
            auto part = slice(texts.sort, first, std::min(first + size, count));
            m_sortChunks.push_back({first,
                QtConcurrent::task([part = std::move(part), sortKey] {
                    const auto key = sortKey();
                    std::vector<Keys> made(part.size());
                    for (size_t i = 0; i < part.size(); ++i) {
                        made[i].sort = key(part[i]);
                        made[i].sort.squeeze();
                        made[i].hasSort = true;
                    }
                    return made;
                })
                    .withPriority(aheadPriority)
                    .spawn()});
        }
    }
    if (texts.search.size() == count) {
        for (size_t first = 0; first < count; first += size) {
            auto part = slice(texts.search, first, std::min(first + size, count));
            m_searchChunks.push_back({first,
                QtConcurrent::task([part = std::move(part), compact] {
                    std::vector<Keys> made(part.size());
                    for (size_t i = 0; i < part.size(); ++i)
                        makeSearchKeys(part[i], compact, made[i]);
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
    m_keys.reserve(m_keys.size() + count);
}

void RecordKeyCache::take(Chunk& chunk)
{
    chunk.taken = true;
    std::vector<Keys> made = chunk.keys.takeResult();
    for (size_t i = 0; i < made.size(); ++i) {
        const Record* record = m_aheadFor[chunk.first + i].get();
        if (record->isDeleted() || m_changedMeanwhile.contains(record))
            continue;
        Keys& keys = m_keys[record];
        if (made[i].hasSort && !keys.hasSort) {
            keys.sort = std::move(made[i].sort);
            keys.hasSort = true;
        }
        if (made[i].hasSearch && !keys.hasSearch) {
            keys.search = std::move(made[i].search);
            keys.compact = std::move(made[i].compact);
            keys.hasSearch = true;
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

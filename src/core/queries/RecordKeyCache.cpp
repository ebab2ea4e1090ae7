#include "RecordKeyCache.h"

#include "model/ModelContext.h"

#include "platform/NamedChild.h"
#include "platform/Text.h"

#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Below this many records per worker, starting one costs more than it saves.
constexpr size_t smallestChunk = 512;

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
        if (record->type() == m_type)
            m_keys.erase(record);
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
}

void RecordKeyCache::makeAhead(Texts texts, const SortKeyMaker& sortKey, bool compact)
{
    if (m_chunksLeft > 0 || texts.records.empty())
        return;
    m_aheadFor = std::move(texts.records);
    ++m_run;
    m_changedMeanwhile.clear();
    m_sortChunks.clear();
    m_searchChunks.clear();
    const size_t count = m_aheadFor.size();
    const size_t workers = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t size = std::max(smallestChunk, (count + workers - 1) / workers);
    if (sortKey && texts.sort.size() == count) {
        for (size_t first = 0; first < count; first += size) {
            auto part = slice(texts.sort, first, std::min(first + size, count));
            m_sortChunks.push_back({first, QtConcurrent::run([part = std::move(part), sortKey] {
                                        const auto key = sortKey();
                                        std::vector<Keys> made(part.size());
                                        for (size_t i = 0; i < part.size(); ++i) {
                                            made[i].sort = key(part[i]);
                                            made[i].sort.squeeze();
                                            made[i].hasSort = true;
                                        }
                                        return made;
                                    })});
        }
    }
    if (texts.search.size() == count) {
        for (size_t first = 0; first < count; first += size) {
            auto part = slice(texts.search, first, std::min(first + size, count));
            m_searchChunks.push_back({first, QtConcurrent::run([part = std::move(part), compact] {
                                          std::vector<Keys> made(part.size());
                                          for (size_t i = 0; i < part.size(); ++i)
                                              makeSearchKeys(part[i], compact, made[i]);
                                          return made;
                                      })});
        }
    }
    m_chunksLeft = m_sortChunks.size() + m_searchChunks.size();
    if (m_chunksLeft == 0) {
        m_aheadFor.clear();
        return;
    }
    watch(m_sortChunks);
    watch(m_searchChunks);
}

// Each chunk is taken in as soon as it is ready, so that a list made meanwhile finds what is done.
// Each chunk is taken in as soon as it is ready, so that a list made meanwhile finds what is done.
void RecordKeyCache::watch(std::vector<Chunk>& chunks)
{
    for (size_t c = 0; c < chunks.size(); ++c) {
        auto* watcher = new QFutureWatcher<std::vector<Keys>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, &chunks, c, run = m_run] {
            watcher->deleteLater();
            if (run == m_run && !chunks[c].taken)
                take(chunks[c]);
        });
        watcher->setFuture(chunks[c].keys);
    }
}

void RecordKeyCache::take(Chunk& chunk)
{
    chunk.taken = true;
    const std::vector<Keys> made = chunk.keys.takeResult();
    for (size_t i = 0; i < made.size(); ++i) {
        const Record* record = m_aheadFor[chunk.first + i].get();
        if (record->isDeleted() || m_changedMeanwhile.contains(record))
            continue;
        Keys& keys = m_keys[record];
        if (made[i].hasSort && !keys.hasSort) {
            keys.sort = made[i].sort;
            keys.hasSort = true;
        }
        if (made[i].hasSearch && !keys.hasSearch) {
            keys.search = made[i].search;
            keys.compact = made[i].compact;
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
}

/*
 * Keeps the keys of one record type in step with the context by passing each change and removal on
 * to the slots, the keys made ahead and the text block. Keys made ahead come in when a list awaits
 * them, or a turn at a time through a chain of single-shot timers. m_taking keeps one timer
 * pending at a time; m_allTaken ends the chain until makeAhead() clears it.
 */
#include "RecordKeyCache.h"

#include "LibrarySearch.h"

#include "model/ModelContext.h"

#include "platform/NamedChild.h"

#include <QTimer>

RecordKeyCache& RecordKeyCache::of(ModelContext& context, const QString& name, RecordType type, const Readers& readers)
{
    const QString objectName = QStringLiteral("recordKeys:") + name;
    return namedChild<RecordKeyCache>(
        context, objectName, [&] { return new RecordKeyCache(context, type, readers, &context); });
}

std::unique_ptr<RecordKeyCache> RecordKeyCache::unshared(ModelContext& context, RecordType type, const Readers& readers)
{
    // No parent, so the pointer is the sole owner: a context destroyed first would otherwise
    // delete the cache, and the pointer would delete it again.
    return std::unique_ptr<RecordKeyCache>(new RecordKeyCache(context, type, readers, nullptr));
}

RecordKeyCache::RecordKeyCache(ModelContext& context, RecordType type, Readers readers, QObject* parent)
    : QObject(parent), m_type(type), m_readers(std::move(readers)), m_keeper(std::make_shared<KeyLease::Keeper>()),
      m_slots(m_keeper), m_ahead(m_slots), m_block(m_keeper)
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
        m_slots.remove(*record);
        m_ahead.changed(*record);
        m_block.leaveOut(*record);
    });
}

RecordKeyCache::~RecordKeyCache() = default;

// Emptying the slot alone is not enough: keys made ahead fill slots that have none, so those made
// from the old text could come back.
void RecordKeyCache::forget(Record& record)
{
    m_slots.forget(record);
    m_ahead.changed(record);
    m_block.leaveOut(record);
}

void RecordKeyCache::makeAhead(Texts texts, const SortKeyMaker& sortKey, bool compact)
{
    m_ahead.start(std::move(texts), sortKey, compact);
    // Without this, a chain that had finished before would not start again for the new keys.
    m_allTaken = false;
}

void RecordKeyCache::awaitSortKeys()
{
    m_ahead.awaitSortKeys();
}

void RecordKeyCache::awaitSearchKeys()
{
    m_ahead.awaitSearchKeys();
    m_block.awaitAll();
}

bool RecordKeyCache::takeSearchKeysIfMade(bool& moreToTake)
{
    return takeSearchKeysIfMade(moreToTake, LibrarySearch::Tuning::takingTurnNanoseconds);
}

bool RecordKeyCache::takeSearchKeysIfMade(bool& moreToTake, qint64 turnNanoseconds, bool makeNotBegun)
{
    m_allTaken = m_ahead.takeSearchKeysIfMade(moreToTake, turnNanoseconds, makeNotBegun);
    return m_allTaken;
}

// After a pause, as the search's texts are read: the window being shown goes first. While a search waits for the keys,
// the pauses are shorter, and once the blocks' texts are read, the turns make the runs no worker began, as the workers
// give way to every other program.
void RecordKeyCache::takeSearchKeysBetweenEvents()
{
    if (m_taking || m_allTaken)
        return;
    m_taking = true;
    // With this cache as the timer's context object, a shot still pending is dropped when the
    // cache is destroyed.
    QTimer::singleShot(
        SearchTextBlock::awaited() ? LibrarySearch::Tuning::awaitedReadingPause : LibrarySearch::Tuning::readingPause,
        this, [this] {
            // Cleared before anything else, as the calls below that plan the next shot would
            // return at once while it is set.
            m_taking = false;
            const bool waitedFor = SearchTextBlock::awaited();
            // The turn is not due yet: another pause is planned, and turnEnded() is not called as
            // no turn was taken.
            if (waitedFor && SearchTextBlock::millisecondsBeforeTurn() > 0) {
                takeSearchKeysBetweenEvents();
                return;
            }
            bool moreToTake = false;
            // The texts of the blocks, which only this thread reads, come first.
            const bool taken = takeSearchKeysIfMade(
                moreToTake, LibrarySearch::Tuning::readingTurnNanoseconds, waitedFor && !SearchTextBlock::anyReading());
            if (waitedFor)
                SearchTextBlock::turnEnded();
            if (!taken)
                takeSearchKeysBetweenEvents();
        });
}

/*
 * Answers a query from the texts that are ready and repeats the work by a single-shot timer until
 * the answer is complete. setQuery() always starts a search, while run(), called by the timer and
 * by each content change, resumes an unfinished one if there is any. Both end in answered(), which
 * plans the next round and tells the listeners. The candidates to narrow or resume live in
 * m_memory, which the library's search also reaches.
 */
#include "GlobalSearchSession.h"

#include "model/ModelContext.h"

#include <QTimer>

GlobalSearchSession::GlobalSearchSession(ModelContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_memory(LibrarySearch::of(context).remember()), m_again(new QTimer(this))
{
    m_again->setSingleShot(true);
    connect(m_again, &QTimer::timeout, this, &GlobalSearchSession::run);
    connect(&context, &ModelContext::contentChanged, this, &GlobalSearchSession::run);
}

void GlobalSearchSession::setQuery(const QString& query)
{
    m_query = query;
    search(GlobalSearch::tokens(query));
    answered();
}

void GlobalSearchSession::run()
{
    const QStringList tokens = GlobalSearch::tokens(m_query);
    std::optional<GlobalSearch::Narrowing>& unfinished = m_memory->unfinished;
    if (unfinished) {
        // Only the records whose texts came in since are searched.
        m_hits = GlobalSearch::resume(m_context, *unfinished, &m_memory->rows);
        m_complete = unfinished->complete;
        if (m_complete) {
            // Moving from an optional leaves it engaged, so without the reset below the next run
            // would resume a search whose content is gone.
            m_memory->narrowing = std::move(unfinished);
            m_memory->narrowingTokens = tokens;
            unfinished.reset();
        }
    } else {
        search(tokens);
    }
    answered();
}

void GlobalSearchSession::answered()
{
    // Drops a round planned for the previous answer, so that at most one is pending.
    m_again->stop();
    const std::optional<GlobalSearch::Narrowing>& unfinished = m_memory->unfinished;
    if (!m_complete) {
        // Set once and kept over the following rounds, until an answer is complete.
        if (!m_awaited)
            m_awaited.emplace();
        // A delay of 0 still returns to the event loop first, so typing is handled between two
        // rounds.
        m_again->start(unfinished && unfinished->moreReady ? 0 : LibrarySearch::Tuning::againPause);
    } else {
        m_awaited.reset();
    }
    // Comes last, so that listeners read hits and a completeness that belong together.
    emit hitsChanged();
}

void GlobalSearchSession::search(const QStringList& tokens)
{
    std::optional<GlobalSearch::Narrowing>& narrowing = m_memory->narrowing;
    std::optional<GlobalSearch::Narrowing>& unfinished = m_memory->unfinished;
    // The search still going on is the last query's: a query that extends it goes on with it.
    GlobalSearch::Narrowing* within = nullptr;
    if (unfinished && GlobalSearch::narrows(tokens, m_memory->unfinishedTokens))
        within = &*unfinished;
    else if (narrowing && GlobalSearch::narrows(tokens, m_memory->narrowingTokens))
        within = &*narrowing;
    // Worked out before findIn(), while both optionals are untouched. The test of within keeps two
    // null pointers from counting as a match.
    const bool narrowedLast = within && within == (narrowing ? &*narrowing : nullptr);
    GlobalSearch::Narrowing found;
    m_hits = GlobalSearch::findIn(m_query, m_context, within, &found, &m_memory->rows);
    m_complete = found.complete;
    // Only now, as within may point into it during the search.
    unfinished.reset();
    // A narrowed search moved the last candidates into found: they are kept from there, or not at all.
    if (found.complete && !tokens.isEmpty()) {
        narrowing = std::move(found);
        m_memory->narrowingTokens = tokens;
    } else if (found.unfinished) {
        unfinished = std::move(found);
        m_memory->unfinishedTokens = tokens;
    } else if (narrowedLast) {
        // Its candidates were used up by the search and nothing replaces them, so the next query
        // must start from every record.
        narrowing.reset();
    }
}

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
    m_memory->unfinished.reset();
    run();
}

void GlobalSearchSession::run()
{
    m_again->stop();
    const QStringList tokens = GlobalSearch::tokens(m_query);
    std::optional<GlobalSearch::Narrowing>& unfinished = m_memory->unfinished;
    if (unfinished) {
        // Only the records whose texts came in since are searched.
        m_hits = GlobalSearch::resume(m_context, *unfinished, &m_memory->rows);
        m_complete = unfinished->complete;
        if (m_complete) {
            m_memory->narrowing = std::move(unfinished);
            m_memory->narrowingTokens = tokens;
            unfinished.reset();
        }
    } else {
        search(tokens);
    }
    if (!m_complete)
        m_again->start(unfinished && unfinished->moreReady ? 0 : LibrarySearch::Tuning::againPause);
    emit hitsChanged();
}

void GlobalSearchSession::search(const QStringList& tokens)
{
    std::optional<GlobalSearch::Narrowing>& narrowing = m_memory->narrowing;
    const bool narrowed = narrowing && GlobalSearch::narrows(tokens, m_memory->narrowingTokens);
    GlobalSearch::Narrowing found;
    m_hits = GlobalSearch::findIn(m_query, m_context, narrowed ? &*narrowing : nullptr, &found, &m_memory->rows);
    m_complete = found.complete;
    // A narrowed search moved the last candidates into found: they are kept from there, or not at all.
    if (found.complete && !tokens.isEmpty()) {
        narrowing = std::move(found);
        m_memory->narrowingTokens = tokens;
    } else if (found.unfinished) {
        m_memory->unfinished = std::move(found);
    } else if (narrowed) {
        narrowing.reset();
    }
}

#include "GlobalSearchSession.h"

#include "model/ModelContext.h"

#include <QTimer>

namespace {

// While texts are still being folded, the hits are worked out again this often: more often would keep the user's keys
// behind searches of texts that are about to grow again.
constexpr int againPause = 100;

} // namespace

GlobalSearchSession::GlobalSearchSession(ModelContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_again(new QTimer(this))
{
    m_again->setSingleShot(true);
    connect(m_again, &QTimer::timeout, this, &GlobalSearchSession::run);
    const auto forget = [this] {
        m_narrowing.reset();
        m_unfinished.reset();
        m_rows.clear();
    };
    connect(&context, &ModelContext::recordChanged, this, forget);
    connect(&context, &ModelContext::recordInserted, this, forget);
    connect(&context, &ModelContext::recordRemoved, this, forget);
    connect(&context, &ModelContext::contentChanged, this, &GlobalSearchSession::run);
}

void GlobalSearchSession::setQuery(const QString& query)
{
    m_query = query;
    m_unfinished.reset();
    run();
}

void GlobalSearchSession::run()
{
    m_again->stop();
    const QStringList tokens = GlobalSearch::tokens(m_query);
    if (m_unfinished) {
        // Only the records whose texts came in since are searched.
        m_hits = GlobalSearch::resume(m_context, *m_unfinished, &m_rows);
        m_complete = m_unfinished->complete;
        if (m_complete) {
            m_narrowing = std::move(m_unfinished);
            m_narrowingTokens = tokens;
            m_unfinished.reset();
        }
    } else {
        search(tokens);
    }
    if (!m_complete)
        m_again->start(m_unfinished && m_unfinished->moreReady ? 0 : againPause);
    emit hitsChanged();
}

void GlobalSearchSession::search(const QStringList& tokens)
{
    const bool narrowed = m_narrowing && GlobalSearch::narrows(tokens, m_narrowingTokens);
    GlobalSearch::Narrowing found;
    m_hits = GlobalSearch::findIn(m_query, m_context, narrowed ? &*m_narrowing : nullptr, &found, &m_rows);
    m_complete = found.complete;
    // A narrowed search moved the last candidates into found: they are kept from there, or not at all.
    if (found.complete && !tokens.isEmpty()) {
        m_narrowing = std::move(found);
        m_narrowingTokens = tokens;
    } else if (found.unfinished) {
        m_unfinished = std::move(found);
    } else if (narrowed) {
        m_narrowing.reset();
    }
}

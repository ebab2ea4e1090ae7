/*
 * Keeps one search state per context and decides when the search's texts are folded. After
 * foldAheadFor(), the window's first paint creates a timer, which sectionShown() restarts; its
 * timeout or searchOpening() then leads to foldAhead(), which starts the folding once. Apart from
 * that, the context's record signals empty the memories that remember() has handed out, and each
 * kind's cache is looked up when first asked for.
 */
#include "LibrarySearch.h"

#include "ClientList.h"
#include "RecordKeyCache.h"
#include "VehicleList.h"
#include "model/ModelContext.h"
#include "platform/NamedChild.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>

LibrarySearch& LibrarySearch::of(ModelContext& context)
{
    return namedChild<LibrarySearch>(
        context, QStringLiteral("globalSearch"), [&context] { return new LibrarySearch(context); });
}

LibrarySearch::LibrarySearch(ModelContext& context) : QObject(&context), m_context(context)
{
    connect(&context, &ModelContext::recordChanged, this, &LibrarySearch::forgetSessions);
    connect(&context, &ModelContext::recordInserted, this, &LibrarySearch::forgetSessions);
    connect(&context, &ModelContext::recordRemoved, this, &LibrarySearch::forgetSessions);
}

LibrarySearch::~LibrarySearch() = default;

LibrarySearch::KindKeys& LibrarySearch::keysOf(GlobalSearchKinds::Kind kind)
{
    KindKeys& keys = m_keys[kind];
    // A null cache marks a kind not asked for yet: its setup is built this once, and compact means
    // nothing before.
    if (!keys.cache) {
        const RecordListModel::Setup setup = GlobalSearchKinds::all[kind].keySetup();
        keys.cache = &RecordKeyCache::of(m_context, setup.sharedKeys, setup.type, setup.readers);
        keys.compact = setup.compactFallback;
    }
    return keys;
}

RecordKeyCache& LibrarySearch::cache(GlobalSearchKinds::Kind kind)
{
    return *keysOf(kind).cache;
}

bool LibrarySearch::compactKeys(GlobalSearchKinds::Kind kind)
{
    return keysOf(kind).compact;
}

std::shared_ptr<LibrarySearch::SessionMemory> LibrarySearch::remember()
{
    // Sessions own their memory and are known here only weakly; the entries of those gone are
    // swept out when another is added.
    std::erase_if(m_sessions, [](const std::weak_ptr<SessionMemory>& session) { return session.expired(); });
    auto memory = std::make_shared<SessionMemory>();
    m_sessions.push_back(memory);
    return memory;
}

// The candidates and rows point at records, which a change may free or leave with other texts.
void LibrarySearch::forgetSessions()
{
    for (const std::weak_ptr<SessionMemory>& session : m_sessions) {
        if (const auto memory = session.lock()) {
            memory->narrowing.reset();
            memory->unfinished.reset();
            memory->rows.clear();
        }
    }
}

void LibrarySearch::makeListKeysAhead(const std::function<void()>& meanwhile)
{
    RecordListModel::makeKeysAhead(m_context, {ClientList::setup(), VehicleList::setup()}, meanwhile);
}

void LibrarySearch::foldAheadFor(QObject* window, std::function<bool()> searchOpen)
{
    m_window = window;
    m_searchOpen = std::move(searchOpen);
    window->installEventFilter(this);
}

bool LibrarySearch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_window && watched == m_window.data()) {
        // Only the first paint counts: with the filter gone, later ones make no second timer.
        m_window->removeEventFilter(this);
        // As the window's child the timer goes with it, and m_foldingDue then turns null by
        // itself.
        auto* due = new QTimer(m_window);
        due->setSingleShot(true);
        due->setInterval(Tuning::quietBeforeFolding);
        connect(due, &QTimer::timeout, this, &LibrarySearch::foldAhead);
        m_foldingDue = due;
        // A search opened before the window was painted is already waiting for them: they come once the paint is over.
        if (m_searchOpen && m_searchOpen())
            QTimer::singleShot(0, due, [this] { foldAhead(); });
        else
            due->start();
    }
    return QObject::eventFilter(watched, event);
}

void LibrarySearch::sectionShown()
{
    // Starting a running timer begins its whole interval again, so sections shown in quick
    // succession keep putting the folding off.
    if (m_foldingDue)
        m_foldingDue->start();
}

void LibrarySearch::searchOpening()
{
    foldAhead();
}

void LibrarySearch::foldAhead()
{
    // Null before the first paint and again once folding has started: a call that comes too early,
    // or a second one from the timer or a search, does nothing.
    if (!m_foldingDue)
        return;
    // Not deleted here: this may run inside the timer's own signal.
    m_foldingDue->stop();
    m_foldingDue->deleteLater();
    m_foldingDue = nullptr;
    RecordListModel::makeKeysAhead(m_context, GlobalSearch::keySetups());
}

/*
 * Holds one library, an account's or the local one, from opening its store to taking its screens
 * down. The first show opens the store, and the waiting spinner gives way to an error, to the
 * import offer or to the main window. For a signed-in user with the needed services, a
 * synchronisation engine is made on the opened store before the main window, which borrows both.
 * Later shows and hides start and stop the engine's checks and the shared branding, without
 * opening anything again.
 */
#include "AccountScope.h"

#include "dashboard/DashboardFigures.h"
#include "kit/EmptyStateView.h"
#include "kit/ProgressSpinner.h"
#include "kit/Theme.h"
#include "shell/ContentView.h"
#include "shell/LocalImportOffer.h"
#include "shell/Sidebar.h"
#include "shell/SidebarFooter.h"

#include "account/AuthStore.h"
#include "account/Branding.h"
#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "billing/PendingNumbering.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "platform/FolderCreation.h"
#include "queries/JobsByDate.h"
#include "queries/LibrarySearch.h"
#include "sync/LocalImport.h"
#include "sync/SyncEngine.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString cleanupFailed
    = QStringLiteral("Vos données ont été importées, mais le mode local n’a pas pu être vidé de ce qui a été copié : ");

// Bound to no screen: it runs to its end whatever happens to the scope, and reaches the engine only while it lives.
QCoro::Task<void> announceImport(
    APIClient api, Settings* settings, SecretStore* secrets, qint64 account, QPointer<SyncEngine> engine)
{
    // The coroutine goes on after its caller has returned, so its parameters are copies and plain
    // pointers, never references. Without a secret store the token stays empty and the
    // announcement is still made.
    std::optional<QString> token;
    if (secrets)
        token = co_await secrets->read(Keychain::tokenAccount);
    co_await LocalImport::announce(api, settings, account, token, engine);
}

} // namespace

AccountScope::AccountScope(const AppServices& environment, std::optional<ProUser> user, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_user(std::move(user)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("accountScope"));
    Theme::repaintOnChange(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("opening"));
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new ProgressSpinner(
                                 ProgressSpinner::smallSize * 2, [] { return QColor(Qt::white); }, waiting),
        0, Qt::AlignCenter);
    setContent(waiting);

    if (m_environment.auth && m_user)
        connect(m_environment.auth, &AuthStore::userChanged, this, &AccountScope::followProfile);
}

AccountScope::~AccountScope()
{
    // The screens go before the engine, and the engine before the store.
    delete m_content;
    // Both steps are explicit because child widgets are otherwise deleted by the QWidget
    // destructor, after the members they borrow are gone. The store follows on its own with the
    // remaining members.
    m_sync.reset();
}

ModelContext* AccountScope::context() const
{
    // Null until open() has succeeded, and for good when the library could not be opened.
    return m_library.get();
}

LibraryID AccountScope::library() const
{
    return m_user ? LibraryID::account(m_user->id) : LibraryID::local();
}

QString AccountScope::libraryFolder() const
{
    return FileStore::libraryFolder(m_environment.applicationFolder, library());
}

QString AccountScope::localFolder() const
{
    // Always the local library's folder, even for an account: the import reads from it while
    // libraryFolder() is where the account's own data lives.
    return FileStore::libraryFolder(m_environment.applicationFolder, LibraryID::local());
}

void AccountScope::setContent(QWidget* content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // The old content is deleted at once, so this must not be called from a signal or event
        // which that content is still handling.
        delete m_content;
    }
    m_content = content;
    m_layout->addWidget(content);
    content->show();
}

void AccountScope::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, as when a minimised window is restored. They
    // are ignored here and in hideEvent(), so minimising does not stop the synchronisation checks.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    // Set before open(), which loads the local branding.
    Branding::shared().setFolder(libraryFolder());
    if (!m_opened)
        open();
    // While the library is unavailable or the import offer waits for its answer there is no main
    // window, and the checks wait as well: startSync() starts them once there is one.
    if (m_sync && m_main)
        m_sync->startChecks();
    startBranding();
}

void AccountScope::hideEvent(QHideEvent* event)
{
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    // Makes a branding run that is still waiting for its token outdated, so it cannot apply
    // anything after the reset below.
    ++m_brandingRun;
    if (m_sync)
        m_sync->stopChecks();
    Branding::shared().reset();
}

void AccountScope::open()
{
    // Set before anything can fail: a library that could not be opened keeps its error screen and
    // is not tried again at the next show.
    m_opened = true;
    Q_ASSERT(!m_environment.applicationFolder.isEmpty());
    FileStore::adoptOldLibrary(m_environment.applicationFolder, library());
    const auto made = FolderCreation::make(libraryFolder());
    Branding& branding = Branding::shared();
    branding.loadLocal();
    branding.setCompanyName(m_user ? std::optional<QString>(m_user->company) : std::nullopt);
    // Tested only after the branding is loaded and named, so the error screen has it too.
    if (!made) {
        showUnavailable(made.error().message());
        return;
    }

    auto opened = ModelContext::open(libraryFolder(), library());
    if (!opened) {
        showUnavailable(opened.error().message());
        return;
    }
    m_library = std::move(opened).value();
    // The dashboard's figures, which the window shows first, and the jobs by date, which the agenda reads, are worked
    // out on this thread while the lists' keys are made ahead.
    LibrarySearch::of(*m_library).makeListKeysAhead([this] {
        (void)DashboardFigures::of(
            *m_library, m_environment.clock ? m_environment.clock->now() : QDateTime::currentDateTime());
        (void)JobsByDate::of(*m_library);
    });
    showOpened();
}

void AccountScope::showUnavailable(const QString& reason)
{
    m_openError = QStringLiteral("Impossible d'ouvrir la bibliothèque : ") + reason;
    auto* unavailable = new EmptyStateView(unavailableTitle, *m_openError, QStringLiteral("exclamationmark.triangle"));
    unavailable->setObjectName(QStringLiteral("libraryUnavailable"));
    setContent(unavailable);
}

// The account's synchronisation engine is made here, on the opened store, and the import offer comes before the
// main window when the user has just left the local mode with clients there.
void AccountScope::showOpened()
{
    // The local library, or an account without these services, runs with no engine. m_sync is then
    // null, which is why its uses are preceded by a test.
    AuthStore* auth = m_environment.auth;
    if (m_user && auth && m_environment.settings) {
        SyncPlan::Pace pace;
        pace.timeScale = m_environment.syncTimeScale;
        m_sync = std::make_unique<SyncEngine>(*m_library, m_user->id, auth->api(), m_environment.settings,
            SyncEngine::secretToken(m_environment.secrets), pace);
        // The engine calls this once its run is over; the sign-out ends this scope.
        m_sync->onUnauthorized = [auth] { auth->signOut(); };
    }
    if (m_user && auth && auth->cameFromLocal()) {
        // Counting opens the local store only when there is one: it never makes one.
        const int clients = LocalImport::pendingClients(localFolder());
        if (clients > 0) {
            m_offer = new LocalImportOffer(clients);
            // Queued: the answer replaces the offer, whose button is still sending its click.
            connect(m_offer, &LocalImportOffer::keepSeparate, this, &AccountScope::keepLibrariesApart,
                Qt::QueuedConnection);
            connect(m_offer, &LocalImportOffer::importData, this, &AccountScope::importLocalData, Qt::QueuedConnection);
            setContent(m_offer);
            return;
        }
        // With nothing to import the question is settled here. When the offer is shown, the mark
        // stays until one of the two answers clears it.
        auth->setCameFromLocal(false);
    }
    showMain();
}

void AccountScope::showMain()
{
    // A copy, so that the engine is handed to the main window without changing the services this
    // scope was given. It is null for a library that does not synchronise.
    AppServices environment = m_environment;
    environment.sync = m_sync.get();
    m_main = new ContentView(environment, context(), this);
    LibrarySearch& search = LibrarySearch::of(*context());
    search.foldAheadFor(m_main, [main = m_main] { return main && main->searchSheet(); });
    connect(m_main, &ContentView::sectionChanged, &search, &LibrarySearch::sectionShown);
    connect(m_main, &ContentView::searchOpening, &search, &LibrarySearch::searchOpening);
    setContent(m_main);
    // Comes last because it reaches into the footer and the sidebar of the main window.
    if (m_sync)
        startSync();
}

void AccountScope::keepLibrariesApart()
{
    // Answers arrive through the event queue, so a second one may come when the first has already
    // replaced the offer. It is dropped here, and in importLocalData() likewise.
    if (!m_offer)
        return;
    m_environment.auth->setCameFromLocal(false);
    showMain();
}

void AccountScope::importLocalData()
{
    if (!m_offer)
        return;
    // Runs before the main window is built, so its screens start on a store that already holds the
    // imported data.
    const auto imported = LocalImport::importLocal(*context(), m_user->id, localFolder());
    // Cleared whether the import succeeded or not, so the same offer is not made again after a
    // failure.
    m_environment.auth->setCameFromLocal(false);
    if (!imported) {
        showMain();
        showImportAlert(imported.error().description());
        return;
    }
    const LocalImport::Summary& result = imported.value();
    // Kept before anything else can hand out a number: until the server acknowledges them, every run of the
    // engine and the next validation of each series send them again.
    if (m_environment.settings && !result.counters.isEmpty())
        PendingNumbering::add(*m_environment.settings, m_user->id, result.counters);
    QStringList messages;
    if (!result.skippedDocuments.isEmpty())
        messages.append(skippedMessage(result.skippedDocuments));
    // A failed cleanup does not undo the import. It is reported beside any skipped documents: with
    // both, one alert shows two paragraphs.
    if (result.cleanupError)
        messages.append(cleanupFailed + *result.cleanupError);
    showMain();
    if (!messages.isEmpty())
        showImportAlert(messages.join(QStringLiteral("\n\n")));
    // Nobody waits for this task: it starts at once and carries on by itself after this method
    // returns. The engine goes in a guarded pointer because the scope may end first.
    announceImport(m_environment.auth->api(), m_environment.settings, m_environment.secrets, m_user->id,
        QPointer<SyncEngine>(m_sync.get()));
}

QString AccountScope::skippedMessage(const QStringList& numbers)
{
    return QStringLiteral("Ces documents n’ont pas été importés car leur numéro existe déjà dans votre compte : ")
        + numbers.join(QStringLiteral(", ")) + QStringLiteral(". Ils restent dans le mode local.");
}

void AccountScope::showImportAlert(const QString& message)
{
    // An alert still open takes the new text instead of a second one being stacked over it. Once
    // closed it deletes itself, and the next message makes a new one.
    if (m_importAlert) {
        m_importAlert->setText(message);
        return;
    }
    m_importAlert = new QMessageBox(QMessageBox::Warning, importAlertTitle, message, QMessageBox::Ok, this);
    m_importAlert->setObjectName(QStringLiteral("importAlert"));
    m_importAlert->setTextFormat(Qt::PlainText);
    m_importAlert->setAttribute(Qt::WA_DeleteOnClose);
    m_importAlert->setWindowModality(Qt::WindowModal);
    m_importAlert->open();
}

void AccountScope::startSync()
{
    m_main->footer()->setSyncEngine(m_sync.get());
    Sidebar* sidebar = m_main->sidebar();
    connect(m_sync.get(), &SyncEngine::pendingRequestsChanged, sidebar, &Sidebar::setClientsBadge);
    // The signal tells only of later changes, so the present count is handed over once by hand,
    // here and to the main window below.
    sidebar->setClientsBadge(m_sync->pendingRequests());
    connect(m_sync.get(), &SyncEngine::pendingRequestsChanged, m_main, &ContentView::setPendingRequests);
    m_main->setPendingRequests(m_sync->pendingRequests());

    m_sync->followSession(m_environment.auth);
    m_sync->sync();
    // A scope that is not on screen leaves this to its next showEvent().
    if (m_shown)
        m_sync->startChecks();
}

void AccountScope::followProfile()
{
    const std::optional<ProUser>& current = m_environment.auth->user();
    // A sign-out or another account is not followed: the folder, the store and the engine are all
    // tied to the id this scope began with.
    if (!current || !m_user || current->id != m_user->id)
        return;
    // Compared before the profile is replaced, or the two would always be equal. A hidden scope
    // keeps the new profile and applies its branding at the next show.
    const bool brandingChanged = current->branding != m_user->branding;
    m_user = current;
    if (brandingChanged && m_shown)
        startBranding();
}

void AccountScope::startBranding()
{
    // Each start outdates the one before. If run 4 waits for its token while the scope is hidden,
    // the counter becomes 5 and run 4 ends without applying. For the local library only the
    // counter moves.
    const quint64 run = ++m_brandingRun;
    if (m_user)
        applyBranding(run, m_user->branding);
}

QCoro::Task<void> AccountScope::applyBranding(quint64 run, std::optional<BrandingInfo> info)
{
    // The scope can be destroyed during the wait for the token, so it is reached through this
    // pointer before any member is read again.
    QPointer<AccountScope> self(this);
    std::optional<QString> token;
    if (m_environment.secrets)
        token = co_await m_environment.secrets->read(Keychain::tokenAccount);
    // A newer profile, the scope leaving the screen or the scope's end makes this run moot.
    if (!self || self->m_brandingRun != run)
        co_return;
    co_await Branding::shared().apply(m_environment.auth->api(), info, token);
}

void AccountScope::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}

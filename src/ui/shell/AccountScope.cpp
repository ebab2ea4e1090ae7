#include "AccountScope.h"

#include "kit/EmptyStateView.h"
#include "kit/Theme.h"
#include "shell/ContentView.h"
#include "shell/ProgressSpinner.h"
#include "shell/Sidebar.h"
#include "shell/SidebarFooter.h"

#include "account/AuthStore.h"
#include "account/Branding.h"
#include "account/Keychain.h"
#include "model/ModelContext.h"
#include "model/StoreNotifier.h"
#include "sync/SyncEngine.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

AccountScope::AccountScope(const AppEnvironment& environment, std::optional<ProUser> user, QWidget* parent)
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
    m_sync.reset();
}

FileStore::LibraryID AccountScope::library() const
{
    return m_user ? FileStore::LibraryID::account(m_user->id) : FileStore::LibraryID::local();
}

void AccountScope::setContent(QWidget* content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    m_layout->addWidget(content);
    content->show();
}

void AccountScope::showEvent(QShowEvent* event)
{
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    if (!m_opened)
        open();
    startBranding();
}

void AccountScope::hideEvent(QHideEvent* event)
{
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    ++m_brandingRun;
    Branding::shared().reset();
}

void AccountScope::open()
{
    m_opened = true;
    FileStore::activate(library());
    Branding& branding = Branding::shared();
    branding.loadLocal();
    branding.setCompanyName(m_user ? std::optional<QString>(m_user->company) : std::nullopt);

    auto opened = ModelContext::open(FileStore::appFolder());
    if (!opened) {
        m_openError = QStringLiteral("Impossible d'ouvrir la bibliothèque : ") + opened.error().message();
        auto* unavailable
            = new EmptyStateView(unavailableTitle, *m_openError, QStringLiteral("exclamationmark.triangle"));
        unavailable->setObjectName(QStringLiteral("libraryUnavailable"));
        setContent(unavailable);
        return;
    }
    m_context = std::move(opened.value());
    showOpened();
}

// The account's synchronisation engine is made here, on the opened store, and the import offer comes before the
// main window when the user has just left the local mode with clients there.
void AccountScope::showOpened()
{
    if (m_user && m_environment.auth && m_environment.settings) {
        m_sync = std::make_unique<SyncEngine>(m_context.get(), m_user->id, m_environment.auth->api(),
            m_environment.settings, FileStore::appFolder(), SyncEngine::secretToken(m_environment.secrets));
        AuthStore* auth = m_environment.auth;
        // The engine calls this once its run is over; the sign-out ends this scope.
        m_sync->onUnauthorized = [auth] { auth->signOut(); };
    }
    AppEnvironment environment = m_environment;
    environment.sync = m_sync.get();
    m_main = new ContentView(environment, m_context.get());
    setContent(m_main);
    if (m_sync)
        startSync();
}

void AccountScope::startSync()
{
    m_main->footer()->setSyncEngine(m_sync.get());
    Sidebar* sidebar = m_main->sidebar();
    connect(m_sync.get(), &SyncEngine::pendingRequestsChanged, sidebar, &Sidebar::setClientsBadge);
    sidebar->setClientsBadge(m_sync->pendingRequests());
    connect(m_sync.get(), &SyncEngine::pendingRequestsChanged, m_main, &ContentView::setPendingRequests);
    m_main->setPendingRequests(m_sync->pendingRequests());

    connect(&StoreNotifier::instance(), &StoreNotifier::didSave, this, [this](ModelContext* saved) {
        // The engine's own saves during a run schedule nothing.
        if (saved == m_context.get() && m_sync && m_sync->status().kind != SyncEngine::Status::Kind::syncing)
            m_sync->scheduleSoon();
    });
    connect(m_environment.auth, &AuthStore::offlineChanged, this, [this](bool offline) {
        if (!offline && m_sync)
            m_sync->sync();
    });
    m_sync->sync();
    scheduleHeadCheck();
}

void AccountScope::scheduleHeadCheck()
{
    const auto check = [this] { checkHead(); };
    if (m_environment.delay)
        m_environment.delay(std::chrono::seconds(5), this, check);
    else
        QTimer::singleShot(std::chrono::seconds(5), this, check);
}

// Checks never overlap: the next one is planned once this one has ended.
QCoro::Task<void> AccountScope::checkHead()
{
    QPointer<AccountScope> self(this);
    if (!m_sync || !m_shown)
        co_return;
    co_await m_sync->checkRemote();
    if (self && self->m_shown)
        self->scheduleHeadCheck();
}

void AccountScope::followProfile()
{
    const std::optional<ProUser>& current = m_environment.auth->user();
    if (!current || !m_user || current->id != m_user->id)
        return;
    const bool brandingChanged = current->branding != m_user->branding;
    m_user = current;
    if (brandingChanged && m_shown)
        startBranding();
}

void AccountScope::startBranding()
{
    const quint64 run = ++m_brandingRun;
    if (m_user)
        applyBranding(run, m_user->branding);
}

QCoro::Task<void> AccountScope::applyBranding(quint64 run, std::optional<BrandingInfo> info)
{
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

#include "AppAssembly.h"

#include "environment/AppServices.h"
#include "kit/QtTranslations.h"
#include "shell/MervalonApp.h"
#include "shell/StartOptions.h"

#include "account/APIClient.h"
#include "account/AppUpdater.h"
#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/UpdateCheck.h"
#include "library/FileStore.h"
#include "platform/Clock.h"
#include "platform/DesktopWorkspace.h"
#include "platform/FreedMemory.h"
#include "platform/Processors.h"
#include "platform/RunningInstance.h"
#include "platform/Settings.h"
#include "platform/SystemTimeZone.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

namespace {

const QString noAnswerText = QStringLiteral(
    "Mervalon est déjà ouvert, mais sa fenêtre ne répond pas. Attendez qu’elle réponde ou fermez-la, puis "
    "relancez Mervalon.");
const QString aloneText = QStringLiteral(
    "Mervalon s’ouvre sans rejoindre une fenêtre déjà ouverte : son dossier d’échange ou la fenêtre qui y répond "
    "n’appartient pas à cet utilisateur.");

// Also written on the error output, where it is read when no one sees the screen.
void tellNoAnswer(QApplication& application)
{
    std::fputs(qUtf8Printable(noAnswerText + u'\n'), stderr);
    std::fflush(stderr);
    QtTranslations::install(application);
    QMessageBox::warning(nullptr, QStringLiteral("Mervalon"), noAnswerText);
}

} // namespace

struct AppAssembly::Services {
    explicit Services(Edges given)
        : edges(std::move(given)), network(edges.network ? edges.network : &ownNetwork),
          secrets(edges.secrets ? edges.secrets : &keychain),
          openUrl(edges.openUrl ? edges.openUrl : [](const QUrl& url) { QDesktopServices::openUrl(url); }),
          auth(APIClient(network, &settings, 1.0, &clock), secrets, &settings),
          updateCheck(network, clock, edges.updateManifest.value_or(UpdateCheck::manifestAddress())),
          updater(updateCheck, openUrl)
    {
        if (SystemTimeZone::pinned())
            zone = std::make_unique<SystemTimeZone::Follower>();
        // A failure shows when a library cannot be opened there.
        QDir().mkpath(applicationFolder);
    }

    Edges edges;
    QNetworkAccessManager ownNetwork;
    QNetworkAccessManager* network;
    SystemClock clock;
    Settings settings;
    Keychain keychain;
    SecretStore* secrets;
    std::function<void(const QUrl&)> openUrl;
    AuthStore auth;
    UpdateCheck updateCheck;
    AppUpdater updater;
    DesktopWorkspace desktop;
    std::unique_ptr<SystemTimeZone::Follower> zone;
    QString applicationFolder
        = edges.applicationFolder.isEmpty() ? FileStore::defaultRootFolder() : edges.applicationFolder;

    AppServices environment()
    {
        AppServices environment;
        environment.auth = &auth;
        environment.settings = &settings;
        environment.applicationFolder = applicationFolder;
        environment.updater = &updater;
        environment.openUrl = openUrl;
        environment.secrets = secrets;
        environment.updateCheck = &updateCheck;
        environment.delay = AppServices::timerDelay();
        environment.panels = edges.panels;
        environment.workspace = edges.workspace ? edges.workspace : &desktop;
        environment.clock = &clock;
        environment.syncTimeScale = edges.timeScale;
        return environment;
    }
};

AppAssembly::AppAssembly(QApplication& application) : AppAssembly(application, Edges())
{
}

AppAssembly::AppAssembly(QApplication& application, Edges edges)
    : AppAssembly(application, std::move(edges), std::make_unique<RunningInstance>())
{
    m_instance->listen();
}

// Later starts may already be waiting: their requests are read once the event loop runs, when the window exists.
AppAssembly::AppAssembly(QApplication& application, Edges edges, std::unique_ptr<RunningInstance> instance)
    : m_instance(std::move(instance))
{
    // Before the services start the first worker: the store's loaders, the search and the photo pools then share a
    // heap per processor and one more, and what one of them frees serves the next instead of staying in a heap of its
    // own. One heap per processor alone made the search's workers wait on each other: its later keys took twice as
    // long.
    FreedMemory::limitHeaps(Processors::usable() + 1);
    m_services = std::make_unique<Services>(std::move(edges));
    m_app = std::make_unique<MervalonApp>(application, m_services->environment());
    QObject::connect(m_instance.get(), &RunningInstance::activationRequested, m_app->window(), [this] { show(); });
}

// The window goes first: its screens hold the services.
AppAssembly::~AppAssembly()
{
    m_instance.reset();
    m_app.reset();
    // Calls still waiting for the network end now, so that what waits on them (a synchronisation, an update check)
    // resumes, sees its owner gone and finishes instead of waiting forever.
    for (QNetworkReply* reply : m_services->network->findChildren<QNetworkReply*>()) {
        if (!reply->isFinished())
            reply->abort();
    }
}

MervalonApp& AppAssembly::app() const
{
    return *m_app;
}

AuthStore& AppAssembly::auth() const
{
    return m_services->auth;
}

Settings& AppAssembly::settings() const
{
    return m_services->settings;
}

int AppAssembly::run(int argc, char* argv[])
{
    if (const std::optional<int> answered = StartOptions::answer(argc, argv))
        return *answered;
    SystemTimeZone::pin(); // before Qt starts a thread: it sets a variable, which is safe only while none runs
    QApplication application(argc, argv);
    return runWindow(application);
}

int AppAssembly::runWindow(QApplication& application)
{
    auto instance = std::make_unique<RunningInstance>();
    switch (instance->claim()) {
    case RunningInstance::Claim::handedOver:
        return 0;
    case RunningInstance::Claim::noAnswer:
        tellNoAnswer(application);
        return 1;
    case RunningInstance::Claim::alone:
        std::fputs(qUtf8Printable(aloneText + u'\n'), stderr);
        break;
    case RunningInstance::Claim::ours:
        break;
    }
    AppAssembly assembly(application, Edges(), std::move(instance));
    assembly.show();
    return application.exec();
}

void AppAssembly::show()
{
    QMainWindow* window = m_app->window();
    m_app->show();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

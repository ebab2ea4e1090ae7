#include "MervalonApp.h"

#include "environment/DialogPanels.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/QtTranslations.h"
#include "kit/ScreenFit.h"
#include "kit/Theme.h"
#include "shell/AccountScope.h"
#include "shell/AppIcon.h"
#include "shell/ContentView.h"
#include "shell/LibraryBackup.h"
#include "shell/MenuCommands.h"
#include "shell/RootView.h"
#include "shell/UpdateOffer.h"

#include "account/AppUpdater.h"
#include "account/Branding.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QImageReader>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QThreadPool>
#include <QWindow>

namespace {

// The desktop reached through the one open-link action: a file or folder opens where the desktop shows it.
class OpenUrlWorkspace final : public Workspace {
public:
    explicit OpenUrlWorkspace(std::function<void(const QUrl&)> open) : m_open(std::move(open)) { }

    bool openUrl(const QUrl& url) override
    {
        m_open(url);
        return true;
    }
    bool openFile(const QString& path) override { return openUrl(QUrl::fromLocalFile(path)); }
    void reveal(const QString& path) override { m_open(QUrl::fromLocalFile(path)); }
    void copyToClipboard(const QString& text) override { QGuiApplication::clipboard()->setText(text); }

private:
    std::function<void(const QUrl&)> m_open;
};

} // namespace

MervalonApp::MervalonApp(QApplication& application, const AppServices& environment) : m_environment(environment)
{
    application.setApplicationName(QStringLiteral("Mervalon"));
    application.setApplicationDisplayName(QStringLiteral("Mervalon"));
    application.setApplicationVersion(QStringLiteral(MERVALON_VERSION));
    // The installed menu entry's name: the desktop shows that entry's icon and name for the window.
    application.setDesktopFileName(desktopFileName);
    // The menu bar's first icon has Qt load every image format plugin: they load on a worker while the fonts load.
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
    Fonts::load();
    QtTranslations::install(application);
    Theme::follow(Branding::shared());
    // Drawn before any library's branding applies, so in the product's own accent.
    application.setWindowIcon(AppIcon::icon());
    AppStyle::install(application);
    ScreenFit::centreDialogs(application);
    if (!m_environment.openUrl)
        m_environment.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!m_environment.delay)
        m_environment.delay = AppServices::timerDelay();

    m_window = new QMainWindow;
    m_window->setObjectName(QStringLiteral("mainWindow"));
    if (!m_environment.panels) {
        m_ownPanels = std::make_unique<DialogPanels>(m_window);
        m_environment.panels = m_ownPanels.get();
    }
    if (!m_environment.workspace) {
        m_ownWorkspace = std::make_unique<OpenUrlWorkspace>(m_environment.openUrl);
        m_environment.workspace = m_ownWorkspace.get();
    }
    if (!m_environment.clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_environment.clock = m_ownClock.get();
    }
    m_rootView = new RootView(m_environment, m_window);
    m_window->setCentralWidget(m_rootView);

    MenuCommands::Actions actions;
    actions.backup = [this] { backup(); };
    actions.revealLibrary = [this] { revealLibrary(); };
    if (m_environment.updater)
        actions.checkForUpdates = [this] { checkForUpdates(); };
    m_menu = new MenuCommands(m_window->menuBar(), m_environment.auth, actions, m_window);

    fitToScreen(true);
}

MervalonApp::~MervalonApp()
{
    delete m_window;
}

// The sizes are those of the content; the menu bar sits above it inside the window. On a screen too small for them
// the window takes the room the screen has, and its minimum never passes that room.
void MervalonApp::fitToScreen(bool first)
{
    const int menuBar = m_window->menuBar()->sizeHint().height();
    const QSize room = ScreenFit::fitted(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), m_window) - QSize(0, menuBar);
    m_rootView->setMinimumSize(minimumContentSize.boundedTo(room));
    // The window's own minimum follows its content's only once its layout runs: without this, a window shrinking to a
    // smaller room would keep the minimum of the larger one.
    if (QLayout* layout = m_window->layout())
        layout->activate();
    const QSize content = first ? defaultContentSize : m_rootView->size();
    m_window->resize(content.boundedTo(room) + QSize(0, menuBar));
}

void MervalonApp::show()
{
    const bool first = !m_shown;
    m_shown = true;
    m_window->show();
    // Shown, the window knows the frame the desktop gives it.
    fitToScreen(first);
    ScreenFit::keepInside(m_window);
    if (QWindow* handle = m_window->windowHandle(); handle && !m_followsScreen) {
        m_followsScreen = true;
        QObject::connect(handle, &QWindow::screenChanged, m_window, [this] { fitToScreen(false); });
        ScreenFit::onFrameChange(m_window, [this] {
            fitToScreen(false);
            ScreenFit::keepInside(m_window);
        });
    }
}

QCoro::Task<void> MervalonApp::backup()
{
    // With a library open, the main window runs the backup: it saves the store first and shows a failure in its own
    // alert.
    if (auto* content = m_rootView->findChild<ContentView*>()) {
        content->backup();
        co_return;
    }
    QPointer<QMainWindow> window = m_window;
    const std::optional<QString> failure = co_await LibraryBackup::run(
        *m_environment.panels, *m_environment.workspace, *m_environment.clock, nullptr, shownLibraryFolder());
    if (failure && window) {
        auto* alert = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Opération impossible"), *failure, QMessageBox::Ok, window);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
    }
}

QCoro::Task<void> MervalonApp::checkForUpdates()
{
    co_await UpdateOffer::run(*m_environment.updater, m_window);
}

void MervalonApp::revealLibrary()
{
    const QString folder = shownLibraryFolder();
    QDir().mkpath(folder);
    m_environment.workspace->reveal(folder);
}

// The folder of the scope on screen; with none (the sign-in screens), the application folder that holds them all.
QString MervalonApp::shownLibraryFolder() const
{
    if (const auto* scope = qobject_cast<AccountScope*>(m_rootView->content()))
        return scope->libraryFolder();
    return m_environment.applicationFolder;
}

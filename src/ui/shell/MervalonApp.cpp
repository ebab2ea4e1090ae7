#include "MervalonApp.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "shell/DialogResult.h"
#include "shell/MenuCommands.h"
#include "shell/RootView.h"

#include "account/AppUpdater.h"
#include "account/Branding.h"
#include "library/FileStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

MervalonApp::MervalonApp(QApplication& application, const AppEnvironment& environment) : m_environment(environment)
{
    application.setApplicationName(QStringLiteral("Mervalon"));
    application.setApplicationDisplayName(QStringLiteral("Mervalon"));
    application.setApplicationVersion(QStringLiteral(MERVALON_VERSION));
    Fonts::load();
    Theme::follow(Branding::shared());
    AppStyle::install(application);
    if (!m_environment.openUrl)
        m_environment.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    m_window = new QMainWindow;
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_rootView = new RootView(m_environment, m_window);
    m_rootView->setMinimumSize(minimumContentSize);
    m_window->setCentralWidget(m_rootView);

    MenuCommands::Actions actions;
    actions.backup = [this] { backup(); };
    actions.revealLibrary = [this] { revealLibrary(); };
    if (m_environment.updater)
        actions.checkForUpdates = [this] { checkForUpdates(); };
    m_menu = new MenuCommands(m_window->menuBar(), m_environment.auth, actions, m_window);

    // The sizes are those of the content; the menu bar sits above it inside the window.
    m_window->resize(defaultContentSize + QSize(0, m_window->menuBar()->sizeHint().height()));
}

MervalonApp::~MervalonApp()
{
    delete m_window;
}

void MervalonApp::show()
{
    m_window->show();
}

QCoro::Task<void> MervalonApp::backup()
{
    QPointer<QMainWindow> window = m_window;
    const auto openUrl = m_environment.openUrl;
    auto* panel = new QFileDialog(m_window, QStringLiteral("Sauvegarde complète"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
    const std::optional<int> answer = co_await DialogResult(panel);
    if (!answer)
        co_return;
    const QStringList chosen = panel->selectedFiles();
    panel->deleteLater();
    if (*answer != QDialog::Accepted || chosen.isEmpty())
        co_return;

    // Nothing is pending while no record store is open; the store's save and checkpoint go here once it exists.
    const FileResult<QString> copy = FileStore::backup(chosen.first(), QDateTime::currentDateTime(), {});
    if (copy) {
        openUrl(QUrl::fromLocalFile(copy.value()));
    } else if (window) {
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Opération impossible"),
            copy.error().message(), QMessageBox::Ok, window);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
    }
}

QCoro::Task<void> MervalonApp::checkForUpdates()
{
    QPointer<QMainWindow> window = m_window;
    const auto offer = [window](UpdateCheck::Available available) -> QCoro::Task<bool> {
        if (!window)
            co_return false;
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Mise à jour disponible"),
            QStringLiteral("MERVALON %1 est disponible.").arg(available.version), QMessageBox::NoButton, window);
        box->setWindowModality(Qt::WindowModal);
        box->setInformativeText(QStringLiteral("Ouvrir la page de téléchargement ?"));
        QPushButton* open = box->addButton(QStringLiteral("Ouvrir"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Plus tard"), QMessageBox::RejectRole);
        box->setDefaultButton(open);
        box->open();
        if (!co_await DialogResult(box))
            co_return false;
        const bool accepted = box->clickedButton() == open;
        box->deleteLater();
        co_return accepted;
    };
    co_await m_environment.updater->checkForUpdates(offer);
}

void MervalonApp::revealLibrary()
{
    m_environment.openUrl(QUrl::fromLocalFile(FileStore::appFolder()));
}

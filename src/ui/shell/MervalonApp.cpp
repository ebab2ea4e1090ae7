#include "MervalonApp.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "shell/MenuCommands.h"
#include "shell/RootView.h"

#include "library/FileStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

MervalonApp::MervalonApp(QApplication& application, const AppEnvironment& environment) : m_environment(environment)
{
    application.setApplicationName(QStringLiteral("Mervalon"));
    application.setApplicationDisplayName(QStringLiteral("Mervalon"));
    application.setApplicationVersion(QStringLiteral(MERVALON_VERSION));
    Fonts::load();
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

void MervalonApp::backup()
{
    const QString parent = QFileDialog::getExistingDirectory(m_window, QStringLiteral("Sauvegarde complète"));
    if (parent.isEmpty())
        return;
    // Nothing is pending while no record store is open; the store's save and checkpoint go here once it exists.
    const FileResult<QString> copy = FileStore::backup(parent, QDateTime::currentDateTime(), {});
    if (!copy) {
        QMessageBox::warning(m_window, QStringLiteral("Opération impossible"), copy.error().message());
        return;
    }
    m_environment.openUrl(QUrl::fromLocalFile(copy.value()));
}

void MervalonApp::revealLibrary()
{
    m_environment.openUrl(QUrl::fromLocalFile(FileStore::appFolder()));
}

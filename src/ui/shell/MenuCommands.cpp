/*
 * Fills three menus and binds their items to a posted notification, a callback given by the owner
 * or a direct call. An item whose callback is empty is disabled at creation, and nothing here
 * enables it later. Search, customisation and sign-out instead have their state set by
 * followPhase(), once at construction and again at each phase change.
 */
#include "MenuCommands.h"

#include "account/AuthStore.h"
#include "platform/AppNotifications.h"
#include "platform/PlatformWords.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* command(QMenu* menu, const QString& title, const QKeySequence& shortcut, std::function<void()> action)
{
    QAction* item = menu->addAction(title);
    item->setShortcut(shortcut);
    // Calling an empty std::function throws, so it is tested here and never connected.
    if (action)
        QObject::connect(item, &QAction::triggered, item, [action] { action(); });
    else
        item->setEnabled(false);
    return item;
}

std::function<void()> posting(const QString& name)
{
    // The name is captured by copy because the closure outlives this call and runs at each
    // trigger.
    return [name] { AppNotifications::shared().post(name); };
}

} // namespace

MenuCommands::MenuCommands(QMenuBar* menuBar, AuthStore* auth, Actions actions, QObject* parent)
    : QObject(parent), m_auth(auth), m_actions(std::move(actions))
{
    // Adding the menus before their items fixes their order in the bar, whatever order the items
    // are created in below.
    QMenu* application = menuBar->addMenu(QStringLiteral("&Mervalon"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&Fichier"));
    QMenu* help = menuBar->addMenu(QStringLiteral("&Aide"));

    m_newClient = command(file, QStringLiteral("Nouveau client"), QKeySequence(Qt::CTRL | Qt::Key_N),
        posting(AppNotifications::mervNewClient));
    file->addSeparator();
    // The callbacks are read from m_actions, since the constructor's parameter has already been
    // moved from.
    m_backup = command(
        file, QStringLiteral("Sauvegarde complète…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), m_actions.backup);
    m_revealLibrary = command(file, revealLibraryTitle(), QKeySequence(), m_actions.revealLibrary);
    file->addSeparator();
    m_search = command(
        file, QStringLiteral("Rechercher…"), QKeySequence(Qt::CTRL | Qt::Key_K), posting(AppNotifications::mervSearch));

    m_customize = command(application, QStringLiteral("Personnaliser l'app…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        posting(AppNotifications::mervCustomize));
    application->addSeparator();
    m_checkForUpdates = command(
        application, QStringLiteral("Rechercher les mises à jour…"), QKeySequence(), m_actions.checkForUpdates);
    m_signOut = command(application, QStringLiteral("Se déconnecter de l'espace pro"), QKeySequence(), [this] {
        // Signing out tells the server when a token is kept, ignores its answer, and ends the session in any case.
        m_auth->signOut();
    });
    application->addSeparator();
    // Closing the windows, rather than quitting outright, sends each one a close event that it may
    // refuse; by Qt's default the application ends once the last is closed.
    m_quit = command(application, QStringLiteral("Quitter Mervalon"), QKeySequence(Qt::CTRL | Qt::Key_Q),
        [] { QApplication::closeAllWindows(); });

    m_sampleData = command(
        help, QStringLiteral("Créer un client d'exemple"), QKeySequence(), posting(AppNotifications::mervSampleData));

    // The signal tells only of later changes, so the current phase is applied by hand. This must
    // come after the three actions exist, as followPhase() dereferences them.
    connect(m_auth, &AuthStore::phaseChanged, this, &MenuCommands::followPhase);
    followPhase();
}

QString MenuCommands::revealLibraryTitle()
{
    return QStringLiteral("Afficher la bibliothèque dans le %1")
        .arg(PlatformWords::text(PlatformWords::Word::fileManager));
}

void MenuCommands::followPhase()
{
    // Signed in enables all three items; local enables search and customisation but not sign-out,
    // having no session to end; another phase disables all three.
    const AuthStore::Phase phase = m_auth->phase();
    const bool inScope = phase == AuthStore::Phase::signedIn || phase == AuthStore::Phase::local;
    m_search->setEnabled(inScope);
    m_customize->setEnabled(inScope);
    m_signOut->setEnabled(phase == AuthStore::Phase::signedIn);
}

#pragma once

#include <QObject>

#include <functional>

class AuthStore;
class QAction;
class QMenuBar;

// The commands of the menu bar. Most only post an application notification that the main window acts on (and that
// nobody hears while no main window is shown); the others call a service. Search, customisation and sign-out follow
// the session's phase.
class MenuCommands : public QObject {
    Q_OBJECT

public:
    // The commands that reach services outside the session; a command without its action is greyed out.
    struct Actions {
        std::function<void()> backup;
        std::function<void()> revealLibrary;
        std::function<void()> checkForUpdates;
    };

    // Fills the menu bar: the application menu, "Fichier" and "Aide".
    MenuCommands(QMenuBar* menuBar, AuthStore* auth, Actions actions, QObject* parent = nullptr);

    QAction* newClient() const { return m_newClient; }
    QAction* backup() const { return m_backup; }
    QAction* revealLibrary() const { return m_revealLibrary; }
    QAction* search() const { return m_search; }
    QAction* customize() const { return m_customize; }
    QAction* checkForUpdates() const { return m_checkForUpdates; }
    QAction* signOut() const { return m_signOut; }
    QAction* sampleData() const { return m_sampleData; }
    QAction* quit() const { return m_quit; }

    // The window's text of the library command, which names the desktop's file manager.
    static QString revealLibraryTitle();

private:
    void followPhase();

    AuthStore* m_auth;
    Actions m_actions;
    QAction* m_newClient;
    QAction* m_backup;
    QAction* m_revealLibrary;
    QAction* m_search;
    QAction* m_customize;
    QAction* m_checkForUpdates;
    QAction* m_signOut;
    QAction* m_sampleData;
    QAction* m_quit;
};

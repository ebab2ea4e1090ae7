#pragma once

#include "environment/AppServices.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <QCoroTask>

#include <memory>

class Clock;
class MenuCommands;
class Panels;
class Workspace;
class QApplication;
class RootView;

// The application: its dark look, its one window showing the root view, and the menu commands. The session store
// and the settings are made by the caller and outlive the window.
class MervalonApp {
public:
    // Small enough for a laptop of 1024 × 600 with its desktop's panel, the window's title bar and the menu bar.
    static constexpr QSize minimumContentSize{1000, 520};
    static constexpr QSize defaultContentSize{1400, 880};
    static inline const QString desktopFileName = QStringLiteral("be.mervalon.Mervalon");

    MervalonApp(QApplication& application, const AppServices& environment);
    ~MervalonApp();

    QMainWindow* window() const { return m_window; }
    RootView* rootView() const { return m_rootView; }
    MenuCommands* menu() const { return m_menu; }
    void show();

private:
    void fitToScreen(bool first);
    QCoro::Task<void> backup();
    void revealLibrary();
    QString shownLibraryFolder() const;
    QCoro::Task<void> checkForUpdates();

    // What the environment does not give: the window's own file dialogs, a desktop that hands everything to
    // openUrl, the system clock.
    std::unique_ptr<Panels> m_ownPanels;
    std::unique_ptr<Workspace> m_ownWorkspace;
    std::unique_ptr<Clock> m_ownClock;
    AppServices m_environment;
    QPointer<QMainWindow> m_window;
    RootView* m_rootView;
    MenuCommands* m_menu;
    bool m_followsScreen = false;
    bool m_shown = false;
};

#pragma once

#include "environment/AppServices.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ModelContext;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class SyncEngine;
class SyncStatusRow;

// The bottom of the sidebar: how many files the library stores and their size, with the button that reveals the
// library folder; the update button while a newer version is known; the full backup; the account row with its
// menu; the version line. It keeps no state: it shows what the store, the session and the update check say now.
class SidebarFooter : public QWidget {
    Q_OBJECT

public:
    // What the footer asks of the main window.
    struct Actions {
        std::function<void()> backup;
        // Opens the branding settings; without it the menu's item is disabled.
        std::function<void()> customize = {};
    };

    SidebarFooter(const AppServices& environment, ModelContext* context, Actions actions, QWidget* parent = nullptr);

    // "0 fichier", "1 fichier", "2 fichiers".
    static QString fileCountText(qsizetype count);
    // The short version and the build number, "1.4 bêta (27)"; "?" stands for a missing or empty value.
    static QString appVersion(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
    // This build's.
    static QString appVersion();

    // Shows the synchronisation row above the account row (signed in only); the row goes when the engine does.
    void setSyncEngine(SyncEngine* engine);
    SyncStatusRow* syncRow() const;

    // The items of the account row's menu (also its context menu), as the user sees them; empty without a row.
    QMenu* accountMenu() const { return m_accountMenu; }

private:
    void refreshFiles();
    void refreshUpdate();
    void refreshAccount();
    QWidget* makeAccountRow(QWidget* badge, const QString& title, const QString& subtitle, const QColor& dot);
    // Tab goes from the full backup to the synchronisation row, then to the account's menu, whenever each was made.
    void orderTabs();

    AppServices m_environment;
    ModelContext* m_context;
    Actions m_actions;
    QLabel* m_fileCount;
    QLabel* m_fileSize;
    QPushButton* m_update;
    QPushButton* m_backup;
    QVBoxLayout* m_syncSlot;
    QPointer<SyncStatusRow> m_syncRow;
    QVBoxLayout* m_accountSlot;
    QWidget* m_accountRow = nullptr;
    QPointer<QWidget> m_accountMenuButton;
    QMenu* m_accountMenu;
};

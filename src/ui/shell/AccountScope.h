#pragma once

#include "environment/AppServices.h"
#include "shell/ContentView.h"
#include "shell/LocalImportOffer.h"

#include "account/ProUser.h"
#include "library/FileStore.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class ModelContext;
class SyncEngine;
class QVBoxLayout;

// The scope of one library: the signed-in account's, or the local mode's when there is no profile, in the
// application folder it is handed. Whenever it comes on screen the branding follows its library's folder. When it
// first comes on screen it moves an older single-library layout into its library's folder, takes the branding cached
// there and the account's company name, and opens the library's store; then it shows the main window on that store,
// or "Bibliothèque indisponible" with the reason. While it is shown and signed in it applies the account's branding;
// leaving the screen puts the product look back. A scope is never reused for another library: the root view builds
// a fresh one, with its own store, for each account or for the local mode.
//
// When signed in, the account's synchronisation engine runs on the store: a first run when the main window shows, then
// the engine's own plan while the scope is on screen (its checks of the server, its runs after saves, after
// refusals and when the session comes back online); the scope only shows its status.
//
// When the user has just left the local mode and the local library holds clients, the offer to import them comes
// between the store's opening and the main window; neither the main window nor its synchronisation starts before
// the answer. An import's counters are kept for the server before the main window shows; then, in a task bound to
// no screen, they are sent and the engine runs once.
class AccountScope : public QWidget {
    Q_OBJECT

public:
    static inline const QString unavailableTitle = QStringLiteral("Bibliothèque indisponible");
    static inline const QString importAlertTitle = QStringLiteral("Import des données locales");

    AccountScope(const AppServices& environment, std::optional<ProUser> user, QWidget* parent = nullptr);
    ~AccountScope() override;

    const std::optional<ProUser>& user() const { return m_user; }
    LibraryID library() const;
    // The folder of the scope's library in the application folder.
    QString libraryFolder() const;
    // The opening ran (whatever its outcome).
    bool isOpened() const { return m_opened; }
    // The library, once opened.
    ModelContext* context() const;
    // Why the store could not be opened.
    const std::optional<QString>& openError() const { return m_openError; }
    // The main window, once the store is open.
    ContentView* contentView() const { return m_main; }
    // The account's synchronisation, once the store is open; none in the local mode.
    SyncEngine* syncEngine() const { return m_sync.get(); }
    // The import offer while it waits for an answer.
    LocalImportOffer* importOffer() const { return m_offer; }
    // The alert "Import des données locales" while it is shown.
    QMessageBox* importAlert() const { return m_importAlert; }

    // The message of the alert after an import that left documents behind.
    static QString skippedMessage(const QStringList& numbers);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString localFolder() const;
    void open();
    void showUnavailable(const QString& reason);
    void showOpened();
    void showMain();
    void keepLibrariesApart();
    void importLocalData();
    void showImportAlert(const QString& message);
    void setContent(QWidget* content);
    void followProfile();
    void startBranding();
    QCoro::Task<void> applyBranding(quint64 run, std::optional<BrandingInfo> info);
    void startSync();

    AppServices m_environment;
    std::optional<ProUser> m_user;
    bool m_opened = false;
    std::unique_ptr<ModelContext> m_library;
    std::unique_ptr<SyncEngine> m_sync; // dies before the library
    std::optional<QString> m_openError;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QPointer<ContentView> m_main;
    QPointer<LocalImportOffer> m_offer;
    QPointer<QMessageBox> m_importAlert;
    quint64 m_brandingRun = 0;
    bool m_shown = false;
};

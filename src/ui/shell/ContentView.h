#pragma once

#include "branding/BrandingSettingsDialog.h"
#include "clients/ClientEditor.h"
#include "environment/AppSection.h"
#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "shell/SearchSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AgendaView;
class Client;
class ModelContext;
class Navigator;
class SyncEngine;

class QSplitter;

class ErrorBanner;
class Sidebar;
class SidebarFooter;
class UpdateSchedule;

// The main window of an open library: the sidebar (mark, search button, the seven sections, footer) beside the
// chosen section's screen. It switches sections on the navigator's requests, answers the menu's notifications
// (new client, search, customisation, sample client), opens the client editor, the global search and the branding
// settings, shows the window's one alert "Opération impossible", and looks for a newer version while it is shown.
// A failure of work done in the background (the automatic save) shows in a notice above the screens until the next
// successful save.
class ContentView : public QWidget {
    Q_OBJECT

public:
    // The sample client made in the store, or the message of why it could not be.
    using SampleOutcome = std::variant<std::shared_ptr<Client>, QString>;
    using MakeSample = std::function<SampleOutcome(ModelContext&)>;

    static inline const QString alertTitle = QStringLiteral("Opération impossible");

    ContentView(const AppServices& environment, ModelContext* context, QWidget* parent = nullptr);
    ~ContentView() override;

    ModelContext* context() const { return m_context; }
    Navigator* navigator() const { return m_navigator; }

    // The chosen section; none shows the dashboard.
    std::optional<AppSection> section() const { return m_section; }
    void setSection(std::optional<AppSection> section);
    // The title of the shown section, "Tableau de bord" with none.
    QString navigationTitle() const;
    // The screen of the detail column.
    QWidget* detail() const { return m_detail; }

    std::shared_ptr<Client> selectedClient() const { return m_selectedClient; }
    void setSelectedClient(const std::shared_ptr<Client>& client);
    // The account's synchronisation, for the sheets that await a run; none in the local mode. The services given
    // at construction bring it; this replaces it.
    void setSyncEngine(SyncEngine* engine);
    // The intake forms waiting on the server, announced above the client list.
    void setPendingRequests(int count);
    ClientEditor* clientEditor() const { return m_clientEditor; }
    SearchSheet* searchSheet() const { return m_searchSheet; }

    // The open alert, if any.
    QMessageBox* alert() const { return m_alert; }

    Sidebar* sidebar() const { return m_sidebar; }
    SidebarFooter* footer() const { return m_footer; }

    // Inserts an empty client, shows it in the clients section and opens its editor.
    void newClient();
    // Makes the sample client and shows it; a failure shows in the alert.
    void createSampleClient();
    void setSampleMaker(MakeSample make) { m_makeSample = std::move(make); }
    void showSearch();
    // Opens the branding settings, unless they are open already.
    void showBranding();
    BrandingSettingsDialog* brandingSheet() const { return m_brandingSheet; }
    // The full backup; a failure shows in the alert.
    QCoro::Task<void> backup();
    void showAlert(const QString& message);

    // The notice of a background failure; empty when none is shown.
    QString notice() const;
    void showNotice(const QString& message);
    void clearNotice();

signals:
    void sectionChanged();
    // The global search is about to open: what it reads is wanted from now on.
    void searchOpening();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeKeyboardLeftBehind();
    void keyboardToOpenedRecord();
    void followNavigator();
    void onNotification(const QString& name);
    void refreshDetail();
    QWidget* keptAgenda();
    // Connects the screens: the views and editors of the other sections they embed or open, and the actions of
    // services assembled apart. Made once, before the first screen.
    void assembleWiring();
    void assembleJobActions();
    void assembleBillingActions();

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    Navigator* m_navigator;
    Sidebar* m_sidebar;
    int m_pendingRequests = 0;
    SidebarFooter* m_footer;
    QSplitter* m_splitter;
    ErrorBanner* m_notice;
    QWidget* m_detailPlace; // holds the section's screen, m_detail
    QWidget* m_detail = nullptr;
    QPointer<AgendaView> m_agenda;
    UpdateSchedule* m_updates = nullptr;
    MakeSample m_makeSample;
    std::optional<AppSection> m_section = AppSection::dashboard;
    std::shared_ptr<Client> m_selectedClient;
    QPointer<ClientEditor> m_clientEditor;
    QPointer<SearchSheet> m_searchSheet;
    bool m_keyboardToOpened = false;
    QPointer<SyncEngine> m_sync;
    QPointer<BrandingSettingsDialog> m_brandingSheet;

    QPointer<QMessageBox> m_alert;
};

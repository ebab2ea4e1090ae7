/*
 * Puts a sidebar of sections beside the screen of the chosen one, under a line for background
 * notices. Sidebar picks, the navigator's requests and newly made clients go through setSection,
 * which has refreshDetail replace the screen. Screens are rebuilt at each switch, except the
 * agenda, so the selected client and the count of pending requests are held here and handed to the
 * next clients screen. Screens build their embedded views and open their sheets through the
 * functions of m_wiring, which must be filled before the first screen is made. A failed autosave
 * shows in the notice line until the next save; a failed operation shows in one alert.
 */
#include "ContentView.h"

#include "accounting/AccountingExportSheet.h"
#include "accounting/AccountingView.h"
#include "accounting/ExpenseEditor.h"
#include "agenda/AgendaView.h"
#include "auth/ErrorBanner.h"
#include "billing/BillingView.h"
#include "billing/ClientDocumentsSection.h"
#include "billing/DocumentDetailView.h"
#include "billing/DocumentSheet.h"
#include "clients/ClientEditor.h"
#include "clients/ClientsView.h"
#include "dashboard/DashboardView.h"
#include "environment/Navigator.h"
#include "files/CompareBar.h"
#include "files/FileZone.h"
#include "files/KnownFileBanner.h"
#include "jobs/JobDetailView.h"
#include "jobs/JobsView.h"
#include "kit/EmptyStateView.h"
#include "kit/FocusAnnouncement.h"
#include "kit/ReadingOrder.h"
#include "kit/RecordListView.h"
#include "kit/Theme.h"
#include "links/AgendaSubscribeSheet.h"
#include "links/IntakeSheet.h"
#include "links/QuoteLinkSheet.h"
#include "mail/SendMailSheet.h"
#include "photos/PhotoAlbumSection.h"
#include "shell/LibraryBackup.h"
#include "shell/Sidebar.h"
#include "shell/SidebarFooter.h"
#include "shell/UpdateSchedule.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/VehicleEditor.h"
#include "vehicles/VehiclePickerSheet.h"
#include "vehicles/VehiclesView.h"

#include "account/AuthStore.h"
#include "account/UpdateCheck.h"
#include "billing/BillingService.h"
#include "library/Library.h"
#include "library/SampleData.h"
#include "mail/MailDrafts.h"
#include "mail/MailTemplates.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "platform/AppNotifications.h"
#include "queries/JobPageText.h"
#include "sync/PublicLinks.h"
#include "sync/SyncEngine.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

ContentView::ContentView(const AppServices& environment, ModelContext* context, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_context(context), m_navigator(new Navigator(this)),
      m_sync(environment.sync)
{
    setObjectName(QStringLiteral("contentView"));
    // Set before the wiring and the screens are made, so that the services they are handed carry
    // it. The guarded pointer makes a late message do nothing once this view is gone.
    m_environment.alert = [window = QPointer<ContentView>(this)](const QString& message) {
        if (window)
            window->showAlert(message);
    };
    // Must come before refreshDetail below, whose screens are constructed with the wiring.
    assembleWiring();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_notice = new ErrorBanner(this);
    m_notice->setObjectName(QStringLiteral("backgroundNotice"));
    m_notice->hide();
    layout->addWidget(m_notice);

    SidebarFooter::Actions actions;
    actions.backup = [this] { backup(); };
    actions.customize = [this] { showBranding(); };
    m_footer = new SidebarFooter(m_environment, m_context, actions);
    m_sidebar = new Sidebar(m_footer);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("mainFrame"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->addWidget(m_sidebar);
    // With factors 0 and 1, a wider window gives its extra width to the section's screen and the
    // sidebar keeps its own.
    m_splitter->setStretchFactor(0, 0);
    // Each section's screen is made inside this place, so that its widgets take the window's style as they are made
    // instead of being styled a second time when moved into the window.
    m_detailPlace = new QWidget;
    auto* placeLayout = new QVBoxLayout(m_detailPlace);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeLayout->setSpacing(0);
    m_splitter->addWidget(m_detailPlace);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);

    // The pick comes back to the sidebar through setSection; a pick of the section already current
    // ends at that method's first test.
    connect(m_sidebar, &Sidebar::sectionPicked, this, [this](AppSection picked) { setSection(picked); });
    connect(m_sidebar, &Sidebar::searchRequested, this, &ContentView::showSearch);
    // A section's screen asks for another section from inside its own click or signal: the switch replaces that
    // screen, so it is made once the event that asked for it is over.
    connect(m_navigator, &Navigator::sectionChanged, this, &ContentView::followNavigator, Qt::QueuedConnection);
    connect(&AppNotifications::shared(), &AppNotifications::posted, this, &ContentView::onNotification);
    // The notice stays until a save succeeds, since only then is the store's content on disk
    // again.
    connect(m_context, &ModelContext::autosaveFailed, this,
        [this](const StoreError& error) { showNotice(error.message()); });
    connect(m_context, &ModelContext::saved, this, &ContentView::clearNotice);

    // Gives createSampleClient one value to look at: the text of the failure, or the client that
    // was made.
    m_makeSample = [](ModelContext& store) -> SampleOutcome {
        FileResult<std::shared_ptr<Client>> made = SampleData::create(store);
        if (!made)
            return made.error().message();
        return std::move(made).value();
    };
    // Without an update check there is no schedule, and showEvent tests for that.
    if (m_environment.updateCheck)
        m_updates = new UpdateSchedule(*m_environment.updateCheck, m_environment.delay, this);

    // Called directly for the first screen: setSection would return at once for the section
    // m_section already holds.
    refreshDetail();
    m_sidebar->setSection(m_section);
    // The splitter shares its real width out from these sizes, so the 1000 is a proportion and not
    // a width the screen is sure to get.
    m_splitter->setSizes({Sidebar::defaultWidth, 1000});
}

ContentView::~ContentView()
{
    // Deleted here, while this object's members still exist; left to QObject's destructor, these
    // child windows would go only after the members.
    delete m_clientEditor;

    delete m_alert;
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The title belongs to the window that holds this view; when the view is itself the top level,
    // the title is left alone.
    if (window() != this)
        window()->setWindowTitle(navigationTitle());
    // A spontaneous show comes from the window system, as when a minimised window is restored: it
    // neither starts the schedule again nor moves the keyboard.
    if (m_updates && !event->spontaneous())
        m_updates->start();
    if (!event->spontaneous())
        takeKeyboardLeftBehind();
}

// The screen this one replaces (sign-in, the import offer) held the keyboard and went with it: the sidebar takes it,
// on its current row, so that the arrows move at once and a screen reader hears where it is.
void ContentView::takeKeyboardLeftBehind()
{
    const QWidget* holder = window()->focusWidget();
    // A visible widget of this window already has the keyboard, so it is not taken away from it.
    if (holder && holder->isVisible() && holder->window() == window())
        return;
    QListWidget* sections = m_sidebar->list();
    sections->setFocus(Qt::OtherFocusReason);
    // In a window that is not active, setFocus only notes the widget for later and hasFocus stays
    // false: nothing is announced then.
    if (sections->hasFocus())
        FocusAnnouncement::item(sections, sections->currentIndex());
}

// The way to change section. No section and the dashboard are different values that show the same
// screen: going from one to the other updates the sidebar and emits the signal, but refreshDetail
// keeps the screen.
void ContentView::setSection(std::optional<AppSection> section)
{
    if (m_section == section)
        return;
    // Stored before the sidebar is told, so that a change it reports back for the same section
    // stops at the test above.
    m_section = section;
    m_sidebar->setSection(section);
    refreshDetail();
    if (window() != this)
        window()->setWindowTitle(navigationTitle());
    // Emitted last, when the new screen and the title are in place.
    emit sectionChanged();
}

QString ContentView::navigationTitle() const
{
    return sectionTitle(m_section.value_or(AppSection::dashboard));
}

// Shows the screen of the current section, built afresh unless it is the agenda. The screen
// replaced is deleted on the spot, so this must not run from inside one of that screen's own
// signals.
void ContentView::refreshDetail()
{
    const AppSection shown = m_section.value_or(AppSection::dashboard);
    // Each screen carries its section's raw text as a property, set below; a match means that it
    // is already shown and keeps its state.
    if (m_detail && m_detail->property("section").toString() == rawText(shown))
        return;
    QWidget* place = m_detailPlace;
    QWidget* screen = nullptr;
    if (shown == AppSection::clients) {
        auto* clients = new ClientsView(
            m_environment, m_wiring, m_context, [this] { newClient(); }, place);
        clients->setSelection(m_selectedClient);
        clients->setPendingRequests(m_pendingRequests);
        // Connected after the stored selection is restored, so that restoring it does not write
        // back here. From then on the user's choice is noted for the next clients screen.
        connect(clients, &ClientsView::selectionChanged, this,
            [this](const std::shared_ptr<Client>& client) { m_selectedClient = client; });
        screen = clients;
    } else if (shown == AppSection::vehicles) {
        screen = new VehiclesView(m_environment, m_wiring, m_context, m_navigator, place);
    } else if (shown == AppSection::billing) {
        screen = new BillingView(m_environment, m_wiring, m_context, m_navigator, place);
    } else if (shown == AppSection::dashboard) {
        screen = new DashboardView(
            m_environment, m_wiring, m_context, [this] { newClient(); }, place);
    } else if (shown == AppSection::agenda) {
        screen = keptAgenda();
    } else if (shown == AppSection::jobs) {
        screen = new JobsView(m_environment, m_wiring, m_context, m_navigator, place);
    } else if (shown == AppSection::accounting) {
        AccountingView::Services services;
        services.expenseEditor = [this](QWidget* parent, const std::shared_ptr<Expense>& expense) -> QDialog* {
            return new ExpenseEditor(m_environment, m_context, expense, parent);
        };
        screen = new AccountingView(m_environment, m_context, m_navigator, std::move(services), place);
    } else {
        // A section with no screen of its own shows its title and image in an empty state.
        screen = new EmptyStateView(sectionTitle(shown), QString(), sectionSystemImage(shown), place);
        screen->setObjectName(QStringLiteral("sectionScreen"));
    }
    screen->setProperty("section", rawText(shown));
    // The agenda is hidden to be found again at the next visit; the others are deleted. The new
    // screen already exists at this point, so m_detail never stays on a deleted one.
    if (m_detail && m_detail == m_agenda)
        m_detail->hide();
    else
        delete m_detail;
    m_detail = screen;
    // The agenda was put in the layout when it was made, in keptAgenda; the other screens enter it
    // here.
    if (screen != m_agenda)
        place->layout()->addWidget(screen);
    // Needed in both cases: a child made under a parent already on screen stays hidden until
    // shown, and the agenda was hidden when last left.
    screen->show();
}

// The agenda is kept, hidden, between visits: it notes the store's changes meanwhile, and a visit rebuilds none of the
// cards of the week's jobs that did not change. Each visit shows the current week.
QWidget* ContentView::keptAgenda()
{
    // A later visit reuses the widget with its cards and only brings it back to the current week.
    if (m_agenda) {
        m_agenda->showCurrentWeek();
        return m_agenda;
    }
    m_agenda = new AgendaView(m_environment, m_wiring, m_context, m_navigator, m_detailPlace);
    m_detailPlace->layout()->addWidget(m_agenda);
    return m_agenda;
}

// Fills the functions that screens call to embed views and open sheets without building them
// themselves. They capture this view and read m_environment when called, so an engine given later
// by setSyncEngine reaches what they make. They must not be called once the view is gone.
void ContentView::assembleWiring()
{
    EmbeddedViews& views = m_wiring.views;
    // Made without a parent, like the banner, the compare bar, the album and the client's
    // documents below: the caller must place the widget in its own tree, which then owns it.
    views.fileZone = [this](const FileOwner& owner, FileKind kind) -> QWidget* {
        return new FileZone(m_environment, m_context, owner, kind);
    };
    views.knownFileBanner
        = [this](const FileOwner& owner) -> QWidget* { return new KnownFileBanner(m_environment, m_context, owner); };
    views.compareBar
        = [this](const FileOwner& owner) -> QWidget* { return new CompareBar(m_environment, m_context, owner); };
    views.photoAlbum = [this](const std::shared_ptr<Vehicle>& vehicle) -> QWidget* {
        return new PhotoAlbumSection(m_environment, vehicle);
    };
    views.clientDocuments = [this](const std::shared_ptr<Client>& client) -> QWidget* {
        return new ClientDocumentsSection(m_environment, m_wiring, m_context, client);
    };
    views.vehicleEditor = [](const std::shared_ptr<Vehicle>& vehicle, QWidget* parent) -> QDialog* {
        return new VehicleEditor(vehicle, parent);
    };
    views.vehicleCard = [this](const std::shared_ptr<Vehicle>& vehicle, VehicleCardActions actions, QWidget* parent) {
        return VehicleCard::embed(m_environment, m_wiring, vehicle, std::move(actions), parent);
    };
    views.jobPage = [this](const std::shared_ptr<Job>& job, std::function<void()> onDelete, QWidget* place) {
        auto* page = new JobDetailView(m_environment, m_wiring, m_context, job, std::move(onDelete), place);
        // The title is given once as text and once as a function that reads it from the job again,
        // for when the job changes under an open page. The function's copy of the pointer keeps
        // the job alive.
        return PageStack::Page{page, page->navigationTitle(), job, page->toolbarItems(),
            [job] { return JobPageText::navigationTitle(*job); }};
    };

    ScreenActions& actions = m_wiring.actions;
    // The export needs all three services; without one of them the action stays unset.
    if (m_environment.panels && m_environment.workspace && m_environment.clock) {
        actions.accountantExport = [this](QWidget* screen) {
            auto* sheet = new AccountingExportSheet(m_environment, m_context, screen);
            // The sheets here are opened with open(), which returns at once, so nothing waits to
            // delete them: closing does it.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        };
    }
    actions.intakeSheet = [this](QWidget* screen, IntakeSheet::OnAccepted onAccepted) {
        auto* sheet = new IntakeSheet(m_environment, std::move(onAccepted), screen);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    actions.agendaSubscription = [this](QWidget* screen) {
        auto* sheet = new AgendaSubscribeSheet(m_environment, screen);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    assembleJobActions();
    assembleBillingActions();
}

void ContentView::assembleJobActions()
{
    ScreenActions& actions = m_wiring.actions;
    actions.pickVehicle = [this](QWidget* screen, ScreenActions::PickVehicle onPick) {
        auto* picker = new VehiclePickerSheet(m_context, std::move(onPick), screen);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->open();
    };
    actions.openDocument = [this](QWidget* page, const std::shared_ptr<BillingDocument>& document) {
        auto* shown = new DocumentSheet(document, m_environment, m_wiring, page);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->open();
    };
    // A report that cannot be made (a PDF that cannot be written) is said in the window's alert.
    const auto sendJobMail = [this](bool curveOnly) {
        // The outer function fixes which mail is meant and the inner one is the action itself:
        // false gives the job's report, true the power curve.
        return [this, curveOnly](QWidget* page, const std::shared_ptr<Job>& job) {
            const MailDrafts::Environment drafts{m_context, m_environment.clock};
            std::optional<MailDraft> draft;
            if (curveOnly) {
                auto made = MailDrafts::powerCurve(job, drafts);
                if (!made)
                    return m_environment.alert(made.error().message());
                draft = *made;
            } else {
                auto made = MailDrafts::jobReport(job, drafts);
                if (!made)
                    return m_environment.alert(made.error().message());
                draft = *made;
            }
            // Failures have returned above with their alert; a draft left empty opens nothing.
            if (draft)
                SendMailSheet::open(std::move(*draft), m_environment, *m_context, page);
        };
    };
    actions.sendJobReport = sendJobMail(false);
    actions.sendPowerCurve = sendJobMail(true);
    // The settings are read at each message, so a change made in them counts from the next one.
    actions.quickMessage = [this](const Job& job, const QString& kind) {
        return MailTemplates::quickMessage(job, kind, *BillingService::currentSettings(*m_context));
    };
}

void ContentView::assembleBillingActions()
{
    DocumentEditorServices editing;
    // Works in two steps: first the draft is made, after waiting for the quote's link if there is
    // one, then the caller gets a function that builds the sheet over its editor. Failures come
    // back as text instead of going to the window's alert.
    editing.prepareMail = [this](std::shared_ptr<BillingDocument> document,
                              bool reminder) -> QCoro::Task<Result<DocumentEditorServices::MailSheet, QString>> {
        // The view can go while the link is awaited, so this is tested before any member is
        // touched again.
        const QPointer<ContentView> self(this);
        std::optional<QString> acceptURL;
        // A reminder carries no acceptance link, and without an account there is no server to ask:
        // the address then stays empty.
        if (!reminder && m_environment.auth)
            acceptURL
                = co_await PublicLinks::quoteURL(document, m_sync, m_environment.auth->api(), m_environment.secrets);
        // The view is gone: the failure has an empty text, as there is no error to tell.
        if (!self)
            co_return Result<DocumentEditorServices::MailSheet, QString>(QString());
        const MailDrafts::Environment drafts{m_context, m_environment.clock};
        FileResult<MailDraft> draft
            = reminder ? MailDrafts::reminder(document, drafts) : MailDrafts::document(document, drafts, acceptURL);
        if (!draft)
            co_return Result<DocumentEditorServices::MailSheet, QString>(draft.error().message());
        // The draft is copied into the function, which outlives this coroutine's own variables.
        co_return DocumentEditorServices::MailSheet([this, made = *draft](QWidget* editor) -> QDialog* {
            return SendMailSheet::make(made, m_environment, *m_context, editor);
        });
    };
    editing.quoteLinkSheet = [this](QWidget* editor, std::shared_ptr<BillingDocument> quote) -> QDialog* {
        return new QuoteLinkSheet(std::move(quote), m_environment, m_sync, editor);
    };
    // The editing services are captured by value because the local above ends with this method.
    m_wiring.actions.documentEditor = [this, editing](const std::shared_ptr<BillingDocument>& document,
                                          std::function<void(const std::shared_ptr<BillingDocument>&)> onOpen,
                                          std::function<void()> onDeleted, QWidget* place) -> QWidget* {
        return new DocumentDetailView(
            document, std::move(onOpen), std::move(onDeleted), m_environment, m_context, editing, place);
    };
}

// Keeps the client for the next clients screen and, when that screen is the one shown, selects it
// there at once. It does not change section.
void ContentView::setSelectedClient(const std::shared_ptr<Client>& client)
{
    m_selectedClient = client;
    if (auto* clients = qobject_cast<ClientsView*>(m_detail))
        clients->setSelection(client);
}

void ContentView::setSyncEngine(SyncEngine* engine)
{
    // The billing functions read this member when they run, so documents already open get the new
    // engine too.
    m_sync = engine;
    // The screens made from now on, and the sheets they open, take it from the services.
    m_environment.sync = engine;
}

void ContentView::setPendingRequests(int count)
{
    // Kept even while another section is shown; the next clients screen takes it when it is made.
    m_pendingRequests = count;
    if (auto* clients = qobject_cast<ClientsView*>(m_detail))
        clients->setPendingRequests(count);
}

void ContentView::followNavigator()
{
    const std::optional<AppSection> requested = m_navigator->section();
    // No section means no request. A call caused by the emptying further down also ends here.
    if (!requested)
        return;
    // The client is set before the switch, so that a new clients screen is made with it selected.
    // When that screen is already shown, setSection does nothing and this call alone moves the
    // selection.
    if (*requested == AppSection::clients) {
        if (const auto waiting = m_navigator->client())
            setSelectedClient(waiting);
    }
    // Dropped whatever the section, so that a client left over from this request is not selected
    // by a later one.
    m_navigator->setClient(nullptr);
    setSection(requested);
    // Emptied, so that the next request for the same section is again a change.
    m_navigator->setSection(std::nullopt);
    // After the new screen's queued show, which selects the record.
    if (std::exchange(m_keyboardToOpened, false))
        QTimer::singleShot(0, this, &ContentView::keyboardToOpenedRecord);
}

void ContentView::onNotification(const QString& name)
{
    if (name == AppNotifications::mervNewClient)
        newClient();
    else if (name == AppNotifications::mervSearch)
        showSearch();
    else if (name == AppNotifications::mervCustomize)
        showBranding();
    else if (name == AppNotifications::mervSampleData)
        createSampleClient();
}

// The record enters the store before anything is typed, so the list can show and select it behind
// the editor.
void ContentView::newClient()
{
    auto client = std::make_shared<Client>();
    m_context->insert(client);
    setSection(AppSection::clients);
    setSelectedClient(client);
    // One editor at a time: an earlier one goes before the new one opens.
    delete m_clientEditor;
    m_clientEditor = new ClientEditor(client, this);
    m_clientEditor->setAttribute(Qt::WA_DeleteOnClose);
    // Hands the editor the means to take the record out again if nothing was entered. The function
    // holds the client and the store, not this view.
    m_clientEditor->dropWhenUnchanged(client, [client, context = m_context] { Library::remove(client, *context); });
    m_clientEditor->open();
}

void ContentView::createSampleClient()
{
    const SampleOutcome outcome = m_makeSample(*m_context);
    // The outcome holds either the failure's text or the client; on failure neither the selection
    // nor the section changes.
    if (const auto* failure = std::get_if<QString>(&outcome)) {
        showAlert(*failure);
        return;
    }
    setSelectedClient(std::get<std::shared_ptr<Client>>(outcome));
    setSection(AppSection::clients);
}

void ContentView::showSearch()
{
    emit searchOpening();
    // Made afresh each time, so it always opens on an empty query.
    delete m_searchSheet;
    m_searchSheet = new SearchSheet(m_context, m_navigator, this);
    m_searchSheet->setAttribute(Qt::WA_DeleteOnClose);
    // Cleared at each opening, so that a search closed without a choice moves no focus later. An
    // accepted one sets it, and followNavigator uses it once; as that method is called through the
    // event queue, a flag set within the same event is seen.
    m_keyboardToOpened = false;
    connect(m_searchSheet, &QDialog::accepted, this, [this] { m_keyboardToOpened = true; });
    m_searchSheet->open();
}

// The search leaves the keyboard to the record it opened: its row takes it, as when the user chooses the row in its
// list. A record opened in a sheet of its own (an expense) has it there; with neither, the screen's first control.
void ContentView::keyboardToOpenedRecord()
{
    // A modal sheet has the keyboard for itself, and focus set behind it would be lost to the
    // user.
    if (!m_detail || QApplication::activeModalWidget())
        return;
    for (RecordListView* list : m_detail->findChildren<RecordListView*>()) {
        const QModelIndex row = list->currentIndex();
        // A list's current row need not be selected, and hidden pages can hold lists too: only a
        // visible list whose current row is selected shows the opened record.
        if (!list->isVisible() || !row.isValid() || !list->selectionModel()->isSelected(row))
            continue;
        list->setFocus(Qt::OtherFocusReason);
        FocusAnnouncement::item(list, row);
        return;
    }
    const QWidget* holder = window()->focusWidget();
    if (holder && holder->isVisible())
        return;
    // With no control to stop at, value(0) gives null and the focus stays where it is.
    if (QWidget* first = ReadingOrder::stops(m_detail).value(0)) {
        first->setFocus(Qt::OtherFocusReason);
        FocusAnnouncement::widget(first);
    }
}

void ContentView::showBranding()
{
    // A second request while the sheet is open leaves it, and what was entered in it, as they are.
    if (m_brandingSheet)
        return;
    m_brandingSheet = new BrandingSettingsDialog(m_environment, this);
    m_brandingSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_brandingSheet->open();
}

QCoro::Task<void> ContentView::backup()
{
    // A backup needs the three services; without one the request ends silently.
    if (!m_environment.panels || !m_environment.workspace || !m_environment.clock)
        co_return;
    // The backup may outlast this view, so the alert is shown only if the view still exists
    // afterwards.
    QPointer<ContentView> self(this);
    const std::optional<QString> failure = co_await LibraryBackup::run(
        *m_environment.panels, *m_environment.workspace, *m_environment.clock, m_context, m_context->folder());
    if (failure && self)
        showAlert(*failure);
}

void ContentView::showAlert(const QString& message)
{
    // One alert at a time: a second message replaces the text of the one still open instead of
    // stacking another box on it.
    if (m_alert) {
        m_alert->setText(message);
        return;
    }
    m_alert = new QMessageBox(QMessageBox::Warning, alertTitle, message, QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("operationAlert"));
    // Messages can hold names or paths; as plain text, a "<" in them is shown and not read as
    // markup.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->setWindowModality(Qt::WindowModal);
    m_alert->open();
}

QString ContentView::notice() const
{
    // isHidden tells whether the banner itself was hidden, so the notice is also reported while
    // the whole window is off screen, where isVisible would be false.
    return m_notice->isHidden() ? QString() : m_notice->message();
}

// Replaces an earlier notice: the latest failure is the one shown.
void ContentView::showNotice(const QString& message)
{
    m_notice->setMessage(message);
    m_notice->show();
}

void ContentView::clearNotice()
{
    m_notice->hide();
    m_notice->setMessage(QString());
}

/*
 * Assembles the editor of one billing document and runs its actions, among them validation,
 * deletion, mail and exports. The cards share the same BillingDocument and write into it; changes
 * reported by the ModelContext come back to refresh, which recomputes the whole display from the
 * document and a few flags held here. Actions enter through trigger, which checks them against the
 * current offer before starting them. Slow work runs in coroutines that may outlive the editor, so
 * they keep copies of what they need and test a QPointer after each wait. The host is told of
 * openings and departures through callbacks that may destroy the editor while they run.
 */
#include "DocumentDetailView.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "billing/BillingService.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DocumentActionsRow.h"
#include "billing/DocumentClientCard.h"
#include "billing/DocumentConditionsCard.h"
#include "billing/DocumentDatesRow.h"
#include "billing/DocumentEditorTexts.h"
#include "billing/DocumentHeader.h"
#include "billing/DocumentLinesSection.h"
#include "billing/DocumentNotesSection.h"
#include "billing/DocumentPayment.h"
#include "billing/DocumentPaymentCard.h"
#include "billing/DocumentTotalsCard.h"
#include "billing/NoticeBanner.h"
#include "billing/PeppolUBL.h"
#include "kit/Announcement.h"
#include "kit/Confirmation.h"
#include "kit/FocusAnnouncement.h"
#include "kit/KeyboardFocus.h"
#include "kit/LeadingColumn.h"
#include "kit/Theme.h"
#include "library/FileStore.h"
#include "library/Library.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "print/DocumentPDF.h"
#include "print/PDFRenderer.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;
using DocumentActions::Item;

namespace {

// Stands in when the environment brings no clock. Being static, it outlives the editors and the
// coroutines that keep a reference to it.
const SystemClock systemClock;

// The page's margin at the sides: narrow enough for the lines' columns beside the billing list on a small laptop.
constexpr int pageMargin = 20;

QColor tint(DocumentEditorTexts::Tone tone)
{
    return DocumentDatesRow::colour(tone);
}

} // namespace

DocumentDetailView::DocumentDetailView(std::shared_ptr<BillingDocument> document, OnOpen onOpen, OnDeleted onDeleted,
    const AppServices& environment, ModelContext* context, DocumentEditorServices services, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_onOpen(std::move(onOpen)), m_onDeleted(std::move(onDeleted)),
      m_environment(environment), m_context(context), m_services(std::move(services)),
      m_clock(environment.clock ? environment.clock : &systemClock)
{
    setObjectName(QStringLiteral("documentEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("documentScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    QPalette page = m_scroll->palette();
    page.setColor(QPalette::Window, Theme::background());
    m_scroll->setPalette(page);

    // The title and the actions stay in view above the scrolling page, however far down it is read.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("documentTop"));
    top->setAutoFillBackground(true);
    top->setPalette(page);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(pageMargin, 28, pageMargin, 8);
    m_header = new DocumentHeader(m_document, *m_clock, top);
    m_header->setMaximumWidth(1000);
    connect(m_header->actionsRow(), &DocumentActionsRow::triggered, this, &DocumentDetailView::trigger);
    connect(m_header->actionsRow(), &DocumentActionsRow::outcomeChosen, this, &DocumentDetailView::chooseOutcome);
    topRow->addWidget(m_header, 1);
    topRow->addStretch(0);
    outer->addWidget(top);
    outer->addWidget(m_scroll, 1);

    QWidget* content = LeadingColumn::makeContent(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pageMargin, 12, pageMargin, 28);
    column->setSpacing(20);

    m_error = new NoticeBanner(content);
    m_error->setObjectName(QStringLiteral("errorNotice"));
    column->addWidget(m_error);
    // The related notices get a fixed set of banners, which refresh fills by position and hides
    // when unused.
    for (int index = 0; index < 2; ++index) {
        auto* notice = new NoticeBanner(content);
        notice->setObjectName(QStringLiteral("relatedNotice"));
        column->addWidget(notice);
        m_related.append(notice);
    }
    m_peppol = new NoticeBanner(content);
    m_peppol->setObjectName(QStringLiteral("peppolNotice"));
    column->addWidget(m_peppol);

    auto* parties = new QHBoxLayout;
    parties->setSpacing(12);
    m_clientCard = new DocumentClientCard(m_document, context, content);
    m_clientCard->setObjectName(QStringLiteral("clientCard"));
    parties->addWidget(m_clientCard, 1, Qt::AlignTop);
    m_conditionsCard = new DocumentConditionsCard(m_document, m_clock->now().date(), content);
    m_conditionsCard->setObjectName(QStringLiteral("conditionsCard"));
    connect(m_conditionsCard, &DocumentConditionsCard::settingsRequested, this, &DocumentDetailView::openSettings);
    parties->addWidget(m_conditionsCard, 1, Qt::AlignTop);
    column->addLayout(parties);

    m_lines = new DocumentLinesSection(m_document, context, content);
    m_lines->setObjectName(QStringLiteral("linesSection"));
    column->addWidget(m_lines);
    m_totals = new DocumentTotalsCard(m_document, content);
    m_totals->setObjectName(QStringLiteral("totalsCard"));
    column->addWidget(m_totals);
    m_notes = new DocumentNotesSection(m_document, content);
    m_notes->setObjectName(QStringLiteral("notesSection"));
    column->addWidget(m_notes);
    m_payment = new DocumentPaymentCard(m_document, content);
    m_payment->setObjectName(QStringLiteral("paymentCard"));
    column->addWidget(m_payment);
    column->addStretch(1);

    // Polls four times a second while the document is being validated by something other than this
    // editor. It is only prepared here; refresh starts and stops it.
    m_validationWatch = new QTimer(this);
    m_validationWatch->setInterval(250);
    connect(m_validationWatch, &QTimer::timeout, this, &DocumentDetailView::refresh);

    if (context) {
        // Having this view as the receiver ends the connections when the view is destroyed, so the
        // callbacks cannot reach a dead editor. The record's type is tested before the cast to
        // BillingSettings, which is unchecked.
        connect(context, &ModelContext::recordChanged, this, [this](Record* record) {
            if (record == m_document.get())
                refresh();
            // The refusal for missing seller details goes as soon as the details are complete.
            if (m_errorAsksForSeller && record->type() == RecordType::billingSettings
                && static_cast<BillingSettings*>(record)->missingSellerFields().isEmpty()) {
                m_errorMessage.reset();
                m_errorAsksForSeller = false;
                refresh();
            }
        });
        // The document may be removed from elsewhere, in which case the editor has nothing left to
        // show and leaves.
        connect(context, &ModelContext::recordRemoved, this, [this](Record* record) {
            if (record == m_document.get())
                leave();
        });
        // A client, a vehicle or a job can change what the page shows without the document itself
        // being changed, so these types cause a refresh as well.
        connect(context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::client || type == RecordType::vehicle || type == RecordType::job)
                refresh();
        });
    }
    refresh();
    // Installed once filled: the scroll area sees at once how tall the page is, and shows its scroll bar before the
    // page is first laid out rather than after, which would lay it out again at the narrower width.
    LeadingColumn::install(m_scroll, content, 1000 + 2 * pageMargin);
}

DocumentDetailView::~DocumentDetailView() = default;

BillingSettingsDialog* DocumentDetailView::settingsSheet() const
{
    return m_settingsSheet;
}

// The number is the single mark that separates a draft from an issued document: once it is set,
// refresh turns the page read-only and validation and deletion are refused.
bool DocumentDetailView::editable() const
{
    return !m_document->number().has_value();
}

// The local flag covers this editor's whole run, including the wait for the token before
// BillingService is asked to validate; the service's answer covers a run started elsewhere.
bool DocumentDetailView::locked() const
{
    return m_validating || BillingService::isValidating(*m_document);
}

// Without an AuthStore the answer is false, so validation takes the path that needs a token and is
// refused for want of one.
bool DocumentDetailView::isLocalMode() const
{
    return m_environment.auth && m_environment.auth->phase() == AuthStore::Phase::local;
}

// Both exports dereference the panels and the workspace, so file actions depend on having the two
// together. Mail and quote links depend on whether the host supplied their functions.
DocumentActions::Available DocumentDetailView::available() const
{
    const bool files = m_environment.panels && m_environment.workspace;
    return {files, bool(m_services.prepareMail), bool(m_services.quoteLinkSheet), files};
}

// Computed afresh from the document, the time and the running work at each call. The buttons and
// the check in trigger both use it, so they follow the same rules.
QList<DocumentActions::Action> DocumentDetailView::actions() const
{
    return DocumentActions::actions(
        DocumentActions::State::of(*m_document, m_clock->now(), isLocalMode(), locked(), m_preparingMail), available());
}

// Lists the related notices and then the Peppol one, without the error banner. isHidden looks at
// each banner's own state, so the list is right even before the page is on screen.
QList<NoticeBanner*> DocumentDetailView::visibleNotices() const
{
    QList<NoticeBanner*> shown;
    for (NoticeBanner* notice : m_related) {
        if (!notice->isHidden())
            shown.append(notice);
    }
    if (!m_peppol->isHidden())
        shown.append(m_peppol);
    return shown;
}

// Brings the whole page in line with the current state and keeps no memory of earlier calls. It
// needs all the child widgets, which is why the constructor calls it after building them.
void DocumentDetailView::refresh()
{
    const bool isEditable = editable();
    const bool isLocked = locked();
    m_header->refresh();
    m_header->actionsRow()->setActions(actions());

    m_error->setVisible(m_errorMessage.has_value());
    if (m_errorMessage)
        m_error->setNotice(
            *m_errorMessage, QStringLiteral("exclamationmark.triangle.fill"), tint(DocumentEditorTexts::Tone::overdue));
    const QList<DocumentEditorTexts::Notice> related = DocumentEditorTexts::relatedNotices(*m_document);
    for (qsizetype index = 0; index < m_related.size(); ++index) {
        const bool used = index < related.size();
        m_related[index]->setVisible(used);
        if (used)
            m_related[index]->setNotice(related[index].text, related[index].symbol, tint(related[index].tone));
    }
    const std::optional<DocumentEditorTexts::Notice> peppol = DocumentEditorTexts::peppolNotice(*m_document);
    m_peppol->setVisible(peppol.has_value());
    if (peppol)
        m_peppol->setNotice(peppol->text, peppol->symbol, tint(peppol->tone));

    m_clientCard->refresh(isEditable, isLocked);
    m_conditionsCard->refresh(isEditable, isLocked, m_clock->now().date());
    m_lines->refresh(isEditable, isLocked);
    m_totals->refresh();
    m_notes->refresh(isEditable, isLocked);
    m_payment->setVisible(DocumentPayment::shown(*m_document));
    m_payment->refresh();

    // A run of this editor ends with its own refresh. One started elsewhere gives no such signal
    // here, so the timer calls refresh until the document is free.
    const bool heldElsewhere = !m_validating && BillingService::isValidating(*m_document);
    // Starting an active QTimer again would restart its interval, so frequent refreshes could keep
    // putting off the next poll.
    if (heldElsewhere && !m_validationWatch->isActive())
        m_validationWatch->start();
    else if (!heldElsewhere)
        m_validationWatch->stop();
}

// Payment details are loaded when the application shows the editor. Spontaneous events come from
// the window system, for example when a minimised window is restored, and do not load them again.
void DocumentDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_payment->load(m_clock->now());
}

// Replaces any earlier error. It also clears the missing-seller mark, so a caller that wants the
// mark must set it after this call, as runValidation does.
void DocumentDetailView::showError(const QString& message)
{
    m_errorMessage = message;
    m_errorAsksForSeller = false;
    refresh();
    // Comes after refresh, which is what fills the banner and makes it visible.
    Announcement::shown(m_error);
}

// Runs an action from the row after checking it against a fresh offer, because the state may have
// changed since the button was drawn. Nothing starts once the editor is leaving.
void DocumentDetailView::trigger(Item item)
{
    // Only what the row offers now runs.
    const QList<DocumentActions::Action> offered = actions();
    const bool enabled = std::any_of(offered.begin(), offered.end(),
        [item](const DocumentActions::Action& action) { return action.item == item && action.enabled; });
    if (!enabled || m_leaving)
        return;
    switch (item) {
    case Item::pdf:
        exportPdf();
        return;
    case Item::reminder:
        prepareMail(true);
        return;
    case Item::send:
        prepareMail(false);
        return;
    case Item::quoteLink:
        openQuoteLink();
        return;
    case Item::peppol:
        exportPeppol();
        return;
    case Item::remove:
        askDeletion();
        return;
    case Item::validate:
        // An old refusal is taken down before the question is asked, so it cannot be read as the
        // outcome of the new attempt.
        m_errorMessage.reset();
        m_errorAsksForSeller = false;
        refresh();
        askValidation();
        return;
    case Item::creditNote:
        if (m_context)
            openDrafted(BillingService::creditNote(*m_document, *m_context));
        return;
    case Item::outcome:
        // Nothing to do here: the chosen status arrives through the row's outcomeChosen signal,
        // which leads to chooseOutcome.
        return;
    case Item::convert:
        if (m_context)
            openDrafted(BillingService::invoice(*m_document, *m_context));
        return;
    }
}

// Hands a newly drafted document to the host. The callback is copied because the member would go
// with the editor, and no member is touched after the call; trigger likewise returns at once.
void DocumentDetailView::openDrafted(const std::shared_ptr<BillingDocument>& drafted)
{
    // The host may destroy the editor as it shows the new draft.
    const OnOpen onOpen = m_onOpen;
    if (onOpen)
        onOpen(drafted);
}

void DocumentDetailView::chooseOutcome(DocumentStatus status)
{
    BillingService::setQuoteOutcome(*m_document, status);
}

// Asks before numbering the document. The dialog opens without blocking, so the answer arrives in
// the finished handler, and the pointer kept here prevents a second question meanwhile.
void DocumentDetailView::askValidation()
{
    if (m_validationDialog)
        return;
    const DocumentKind kind = m_document->kind();
    auto* dialog = new QMessageBox(QMessageBox::Question, DocumentEditorTexts::validateTitle(kind),
        DocumentEditorTexts::validateTitle(kind), QMessageBox::NoButton, this);
    m_validationDialog = dialog;
    dialog->setObjectName(QStringLiteral("validationDialog"));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(DocumentEditorTexts::validateMessage(kind, isLocalMode()));
    QPushButton* confirm = dialog->addButton(DocumentEditorTexts::validateButton, QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmValidation"));
    dialog->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // The validation replaces the action row's buttons while the question closes: the keyboard is placed here.
    KeyboardFocus::placedByCaller(*dialog);
    connect(dialog, &QDialog::finished, this, [this, dialog, confirm] {
        m_validationDialog = nullptr;
        // Closing the dialog with Escape or its window button is not a click on the confirm
        // button, so it counts as a refusal.
        if (dialog->clickedButton() == confirm)
            validate();
        // Needed after either answer, since the dialog was told that its caller places the
        // keyboard.
        keyboardToActions();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Returns the keyboard to the action row after a dialog. The zero timer postpones this to the
// event loop, when the closing dialog has finished its own handling, and the receiver drops the
// call if the editor is destroyed first.
void DocumentDetailView::keyboardToActions()
{
    QTimer::singleShot(0, this, [this] {
        // Another modal window may have opened in the meantime, such as the settings after a
        // refused validation; the keyboard then stays with it.
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != window())
            return;
        DocumentActionsRow* row = m_header->actionsRow();
        // The validate button is preferred. When it cannot take the focus, the first action that
        // can is used.
        if (!row->focus(Item::validate) && !row->focusFirst())
            return;
        // Announced only if the focus really landed inside the row.
        if (QWidget* focused = QApplication::focusWidget(); focused && row->isAncestorOf(focused))
            FocusAnnouncement::widget(focused);
    });
}

// Asks before deleting the draft, with one question open at a time.
void DocumentDetailView::askDeletion()
{
    if (m_deletionDialog)
        return;
    QMessageBox* dialog = Confirmation::dialog(this, DocumentEditorTexts::deleteTitle, QString());
    m_deletionDialog = dialog;
    dialog->setObjectName(QStringLiteral("deletionDialog"));
    QPushButton* confirm = Confirmation::addChoices(dialog, DocumentEditorTexts::deleteButton);
    confirm->setObjectName(QStringLiteral("confirmDeletion"));
    connect(dialog, &QDialog::finished, this, [this, dialog, confirm] {
        m_deletionDialog = nullptr;
        // The host may destroy the editor, and this dialog with it: that happens once the dialog's signal is over.
        if (dialog->clickedButton() == confirm)
            QMetaObject::invokeMethod(this, &DocumentDetailView::deleteDraft, Qt::QueuedConnection);
    });
    dialog->open();
}

// Tells the host first and removes the record a little later, from a callback that no longer
// depends on the editor. The state is checked again because this runs queued after the dialog: the
// draft may have been numbered or locked since the question was answered.
void DocumentDetailView::deleteDraft()
{
    if (m_leaving || !editable() || locked())
        return;
    // Everything the deletion needs is taken now: the host may destroy the editor inside onDeleted.
    const std::weak_ptr<BillingDocument> held = m_document;
    const QString uuid = m_document->uuid();
    const QPointer<ModelContext> context = m_context;
    const AppServices::Delay delay = m_environment.delay;
    const OnDeleted onDeleted = m_onDeleted;
    // Set before the host is told, so that the removal of the record does not lead leave to call
    // onDeleted a second time.
    m_leaving = true;
    if (onDeleted)
        onDeleted();
    if (!context)
        return;
    // The timer belongs to the store, not to the editor that the host has left.
    delay(200ms, context.data(), [held, uuid, context] {
        // The store itself may have gone during the delay, for which the QPointer then reads null.
        if (!context)
            return;
        std::shared_ptr<BillingDocument> document = held.lock();
        // The weak pointer does not keep the draft alive, so it can lapse once the editor is gone.
        // If it has, or if the object is deleted or no longer in this context, the record is
        // looked up by its uuid; when that finds nothing there is nothing to remove.
        if (!document || document->isDeleted() || document->modelContext() != context)
            document = BillingService::find(uuid, *context);
        if (document)
            Library::remove(document, *context);
    });
}

// Leaves when the document is removed by something other than deleteDraft. m_leaving makes sure
// the host is told once, and the callback is copied because the host may destroy the editor during
// the call.
void DocumentDetailView::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    const OnDeleted onDeleted = m_onDeleted;
    if (onDeleted)
        onDeleted();
}

// Opens the billing settings, from the link on the conditions card or after a validation refused
// for missing seller details. A sheet that is already open is left alone.
void DocumentDetailView::openSettings()
{
    if (m_settingsSheet || !m_context)
        return;
    auto* sheet = new BillingSettingsDialog(
        BillingSettings::current(*m_context, FileStore::accountNumber(*m_context)), m_environment, this);
    m_settingsSheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Only a sheet opened by a refused validation resumes that validation when it closes; one
    // opened from the link just closes.
    if (m_settingsForValidation) {
        KeyboardFocus::placedByCaller(*sheet);
        connect(sheet, &QDialog::finished, this, &DocumentDetailView::settingsClosed);
    }
    sheet->open();
}

// Takes up the interrupted validation once the seller's details are complete, without asking for
// confirmation again. With fields still missing, the draft stays as it is and only the keyboard is
// placed.
void DocumentDetailView::settingsClosed()
{
    // Reset before anything else, so that settings opened later from the link do not start a
    // validation.
    m_settingsForValidation = false;
    const bool complete = m_context
        && BillingSettings::current(*m_context, FileStore::accountNumber(*m_context))->missingSellerFields().isEmpty();
    if (complete && editable())
        validate();
    keyboardToActions();
}

// The host builds the sheet and may return null, in which case nothing opens.
void DocumentDetailView::openQuoteLink()
{
    if (m_quoteLinkSheet || !m_services.quoteLinkSheet)
        return;
    QDialog* sheet = m_services.quoteLinkSheet(this, m_document);
    if (!sheet)
        return;
    m_quoteLinkSheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// The gate to runValidation: it refuses a numbered document and a second run, whether the first
// belongs to this editor or to another.
void DocumentDetailView::validate()
{
    if (m_validating || !editable() || BillingService::isValidating(*m_document))
        return;
    runValidation();
}

// Numbers the document, through the server for an account and without one in local mode. The
// editor may be destroyed at either wait, so the document, context, clock and stores are taken
// beforehand, and self is tested before any member is used again. The shared pointer keeps the
// document alive until the run ends.
QCoro::Task<void> DocumentDetailView::runValidation()
{
    const QPointer<DocumentDetailView> self(this);
    // Raised before the first wait, so the refresh that follows locks the page and further
    // attempts are refused.
    m_validating = true;
    refresh();
    const std::shared_ptr<BillingDocument> document = m_document;
    const QPointer<ModelContext> context = m_context;
    const Clock& clock = *m_clock;
    AuthStore* auth = m_environment.auth;
    SecretStore* secrets = m_environment.secrets;

    // Stays empty in local mode, and it is this empty value that tells BillingService::validate
    // there is no server to ask.
    std::optional<BillingService::NumberingServer> server;
    if (!isLocalMode()) {
        // Made before the wait for the token: the view, and the account's synchronisation, may go meanwhile.
        server = m_environment.numberingServer({});
        // Remains empty when a store is missing or when no token could be read; both cases end in
        // the same expired-session error.
        std::optional<QString> token;
        if (auth && secrets)
            token = co_await secrets->read(Keychain::tokenAccount);
        // Without its token an account must not number from the local counters: the server hands out the same
        // numbers.
        if (!token) {
            if (self) {
                m_validating = false;
                showError(APIError::sessionExpired().description());
            }
            co_return;
        }
        server->token = *token;
    }
    const ValidationResult result = co_await BillingService::validate(document, context.data(), clock, server);
    if (!self)
        co_return;
    // Lowered before refresh or showError, which would otherwise still draw the page as locked.
    m_validating = false;
    if (result) {
        refresh();
        co_return;
    }
    const BillingError* billing = result.error().billing();
    showError(result.error().message());
    // Set after showError, which clears it. The mark lets the recordChanged handler withdraw the
    // message when the seller's details become complete.
    m_errorAsksForSeller = billing && billing->code == BillingError::Code::sellerIncomplete;
    if (m_errorAsksForSeller) {
        // If the user already has the settings open, the flag is false and openSettings returns
        // without a second sheet, so closing that one does not restart the validation. Otherwise
        // the flag is true, a sheet opens, and settingsClosed follows it.
        m_settingsForValidation = !m_settingsSheet;
        openSettings();
    }
}

void DocumentDetailView::prepareMail(bool reminder)
{
    if (!m_services.prepareMail || (m_preparingMail && !reminder))
        return;
    runMail(reminder);
}

// Works in two stages: the host's function prepares the mail during the wait and yields another
// function, which builds the sheet once the editor is known to be still there to be its parent.
QCoro::Task<void> DocumentDetailView::runMail(bool reminder)
{
    const QPointer<DocumentDetailView> self(this);
    // A copy, because the member goes with the editor while the call may still be suspended inside
    // the function.
    const auto prepare = m_services.prepareMail;
    m_preparingMail = true;
    refresh();
    Result<DocumentEditorServices::MailSheet, QString> prepared = co_await prepare(m_document, reminder);
    if (!self)
        co_return;
    m_preparingMail = false;
    if (!prepared) {
        showError(QStringLiteral("Impossible de préparer le PDF : ") + prepared.error());
        co_return;
    }
    refresh();
    // A mail sheet that is already open is kept, and the one just prepared is not built.
    if (m_mailSheet)
        co_return;
    QDialog* sheet = prepared.value()(this);
    if (!sheet)
        co_return;
    m_mailSheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Exports the pages to a place chosen by the user. The arguments are read from the members before
// the wait; afterwards self decides whether there is still an editor to show an error in.
QCoro::Task<void> DocumentDetailView::exportPdf()
{
    const QPointer<DocumentDetailView> self(this);
    const auto exported = co_await PDFRenderer::exportPages(DocumentPDF::pages(m_document), PDFRenderer::a4,
        DocumentPDF::defaultName(*m_document), *m_environment.panels, *m_environment.workspace);
    // A cancelled panel is no failure; a file that could not be written is.
    if (self && !exported)
        showError(exported.error().message());
}

// Follows the same pattern as exportPdf: the members are read before the wait, and a failure is
// reported only if the editor still exists.
QCoro::Task<void> DocumentDetailView::exportPeppol()
{
    const QPointer<DocumentDetailView> self(this);
    const auto exported = co_await PeppolUBL::exportFile(m_document, *m_environment.panels, *m_environment.workspace);
    if (self && !exported)
        showError(exported.error().message());
}

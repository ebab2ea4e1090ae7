#pragma once

#include "billing/DocumentActions.h"
#include "billing/DocumentEditorServices.h"
#include "environment/AppServices.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillingDocument;
class BillingSettingsDialog;
class Clock;
class DocumentClientCard;
class DocumentConditionsCard;
class DocumentHeader;
class DocumentLinesSection;
class DocumentNotesSection;
class DocumentPaymentCard;
class DocumentTotalsCard;
class ModelContext;
class NoticeBanner;
class QDialog;
class QMessageBox;
class QScrollArea;
class QTimer;

// The editor and workflow of one quote, invoice or credit note: the header with its workflow buttons and dates,
// the notices, the parties, the lines, the totals, the notes and, once an invoice or credit note is numbered, its
// payment. A draft is edited in place, each keystroke written into the record; the editor follows the record as
// others change it, never rewriting the field being typed in.
//
// While a validation holds the document (this editor's or another's) its content is read-only, apart from the
// internal note, and it cannot be deleted. The validation goes on when the editor is closed; it touches the editor
// only while the editor lives.
class DocumentDetailView : public QWidget {
    Q_OBJECT

public:
    // Shows another document instead: the credit note or invoice just drafted from this one.
    using OnOpen = std::function<void(const std::shared_ptr<BillingDocument>& document)>;
    // The draft is being deleted, or is gone: the host leaves it (and may destroy the editor right away).
    using OnDeleted = std::function<void()>;

    DocumentDetailView(std::shared_ptr<BillingDocument> document, OnOpen onOpen, OnDeleted onDeleted,
        const AppServices& environment, ModelContext* context, DocumentEditorServices services = {},
        QWidget* parent = nullptr);
    ~DocumentDetailView() override;

    const std::shared_ptr<BillingDocument>& document() const { return m_document; }
    // The document has no number yet.
    bool editable() const;
    // A validation holds the document.
    bool locked() const;
    bool isValidating() const { return m_validating; }
    bool isPreparingMail() const { return m_preparingMail; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isLocalMode() const;

    // The buttons of the workflow row, as the row shows them now.
    QList<DocumentActions::Action> actions() const;
    // Runs an item of the workflow row as its button does.
    void trigger(DocumentActions::Item item);
    void chooseOutcome(DocumentStatus status);
    // Numbers the draft (the button of the validation dialog).
    void validate();
    // Prepares the mail of the document, or its reminder, and opens the composer.
    void prepareMail(bool reminder);

    DocumentHeader* header() const { return m_header; }
    NoticeBanner* errorNotice() const { return m_error; }
    // The notices above the parties that are shown: related documents, then the Peppol notice.
    QList<NoticeBanner*> visibleNotices() const;
    DocumentClientCard* clientCard() const { return m_clientCard; }
    DocumentConditionsCard* conditionsCard() const { return m_conditionsCard; }
    DocumentLinesSection* linesSection() const { return m_lines; }
    DocumentTotalsCard* totalsCard() const { return m_totals; }
    DocumentNotesSection* notesSection() const { return m_notes; }
    DocumentPaymentCard* paymentCard() const { return m_payment; }
    QMessageBox* validationDialog() const { return m_validationDialog; }
    QMessageBox* deletionDialog() const { return m_deletionDialog; }
    BillingSettingsDialog* settingsSheet() const;
    QDialog* mailSheet() const { return m_mailSheet; }
    QDialog* quoteLinkSheet() const { return m_quoteLinkSheet; }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DocumentActions::Available available() const;
    void askValidation();
    void askDeletion();
    // Tells the host first, then deletes the draft 0.2 s later, found again by its uuid.
    void deleteDraft();
    void openSettings();
    // The billing settings sheet asked for by a validation closed: the validation goes on once the details are all
    // there, the keyboard on its action either way.
    void settingsClosed();
    // Once the dialog that asked for it has closed, the keyboard goes to the validation's action, or to the first
    // action when the document has none any more (validated), and is heard there.
    void keyboardToActions();
    void openQuoteLink();
    void leave();
    void openDrafted(const std::shared_ptr<BillingDocument>& drafted);
    void showError(const QString& message);
    QCoro::Task<void> runValidation();
    QCoro::Task<void> runMail(bool reminder);
    QCoro::Task<void> exportPdf();
    QCoro::Task<void> exportPeppol();

    std::shared_ptr<BillingDocument> m_document;
    OnOpen m_onOpen;
    OnDeleted m_onDeleted;
    AppServices m_environment;
    QPointer<ModelContext> m_context;
    DocumentEditorServices m_services;
    const Clock* m_clock;

    bool m_validating = false;
    bool m_preparingMail = false;
    bool m_leaving = false;
    std::optional<QString> m_errorMessage;
    // The message shown is the refusal of a validation for missing seller details.
    bool m_errorAsksForSeller = false;
    // The billing settings sheet was opened by a validation, which resumes when it closes.
    bool m_settingsForValidation = false;

    QScrollArea* m_scroll;
    DocumentHeader* m_header;
    NoticeBanner* m_error;
    QList<NoticeBanner*> m_related;
    NoticeBanner* m_peppol;
    DocumentClientCard* m_clientCard;
    DocumentConditionsCard* m_conditionsCard;
    DocumentLinesSection* m_lines;
    DocumentTotalsCard* m_totals;
    DocumentNotesSection* m_notes;
    DocumentPaymentCard* m_payment;
    // Watches the end of a validation started elsewhere, which changes nothing when it fails.
    QTimer* m_validationWatch;

    QPointer<QMessageBox> m_validationDialog;
    QPointer<QMessageBox> m_deletionDialog;
    QPointer<BillingSettingsDialog> m_settingsSheet;
    QPointer<QDialog> m_mailSheet;
    QPointer<QDialog> m_quoteLinkSheet;
};

/*
 * Takes a billing document through validation in its editor, up to the number and the read-only
 * view, and through the ways this can fail. Each test builds its own EditorHarness, opens a draft
 * in it and triggers the validation, so apart from the fonts and style set up once, no test leans
 * on another. Server faults and expectations are set before the dialog is confirmed, since
 * confirming starts the work. Results arrive through the event loop, so the tests wait with QTRY_
 * macros before reading the final state of the view, the document and the server's requests.
 */
#include "EditorHarness.h"

#include "billing/BillingError.h"
#include "billing/BillingService.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DocumentHeader.h"
#include "billing/DocumentNotesSection.h"
#include "billing/DocumentPaymentCard.h"
#include "billing/NoticeBanner.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

using Mode = EditorHarness::Mode;
using DocumentActions::Item;
using Fault = FakeServer::Fault;

namespace {

// Expectations, injected faults and request look-ups share this path, so they all speak of the
// same request.
const QString next = QStringLiteral("/api/app/numbering/next");

// Keeps the order in which the view offers its actions, so comparing with a whole list also checks
// their order.
QStringList labels(const DocumentDetailView& view)
{
    QStringList shown;
    for (const auto& action : view.actions())
        shown.append(action.label);
    return shown;
}

// Item 7, then the dialog's "Valider et numéroter".
void validateThroughTheDialog(DocumentDetailView& view)
{
    view.trigger(Item::validate);
    QMessageBox* dialog = view.validationDialog();
    // Stops before a null dialog is used. The return leaves this helper only: the calling test
    // goes on, already marked as failed.
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmValidation")), Qt::LeftButton);
}

// Expected texts come from BillingError itself, so rewording a message does not break the tests
// that compare it.
QString message(BillingError::Code code)
{
    return BillingError::of(code).message();
}

} // namespace

class TestDocumentEditorValidation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here keeps every test from running, rather than letting them run without the
        // fonts.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void theDialogSaysWhatHappens()
    {
        EditorHarness h(Mode::account);
        DocumentDetailView& view = h.open(h.f->readyDraft(DocumentKind::invoice));
        view.trigger(Item::validate);
        QMessageBox* dialog = view.validationDialog();
        QCOMPARE(dialog->text(), QStringLiteral("Valider cette facture ?"));
        // The leading line break is part of the check: the sentence must come last and on a line
        // of its own.
        QVERIFY(dialog->informativeText().endsWith(
            QStringLiteral("\nUne connexion internet est nécessaire (numéro attribué par le serveur).")));
        // Turning the dialog down must leave the draft as it was: no validation under way and the
        // fields still open.
        dialog->reject();
        QVERIFY(!view.isValidating());
        QVERIFY(view.editable());
    }

    void successTurnsTheSameEditorReadOnly()
    {
        EditorHarness h(Mode::account);
        h.account.server.setStrict(true);
        h.account.server.expect("POST", next);
        auto invoice = h.f->readyDraft(DocumentKind::invoice);
        DocumentDetailView& view = h.open(invoice);
        QPlainTextEdit* internal = view.notesSection()->internalNote();
        validateThroughTheDialog(view);
        // Read without waiting: the editor must already be held when the click returns, before any
        // answer is handled.
        QVERIFY(view.isValidating());
        QVERIFY(view.locked());
        QVERIFY(!labels(view).contains(QStringLiteral("Supprimer")));
        // While it is held only the internal note can be written.
        QVERIFY(view.notesSection()->notes()->isReadOnly());
        QVERIFY(!internal->isReadOnly());
        // Two waits, because the number may be on the document before the view has finished its
        // validation.
        QTRY_VERIFY(invoice->number().has_value());
        QTRY_VERIFY(!view.isValidating());
        // The editor is updated in place, not replaced by a new one.
        QCOMPARE(h.view.get(), &view);
        QCOMPARE(view.header()->numberLabel()->text(), *invoice->number());
        QVERIFY(!view.editable());
        QVERIFY(view.paymentCard()->isVisible());
        QCOMPARE(labels(view), QStringList({"PDF", "Note de crédit"}));
        QVERIFY(h.account.server.unmetExpectations().isEmpty());
        QCOMPARE(view.errorMessage(), std::nullopt);
    }

    // Refused for an incomplete seller: the message and the settings sheet; once the details are complete the
    // message goes, and the validation goes on by itself when the sheet closes.
    void anIncompleteSellerOpensTheSettings()
    {
        EditorHarness h(Mode::account);
        // Unlike readyDraft(), this leaves the seller's details incomplete; completeSeller() fills
        // them in further down.
        auto invoice = h.f->draft(DocumentKind::invoice, {BillingFixture::line(10000)}, h.f->client());
        DocumentDetailView& view = h.open(invoice);
        validateThroughTheDialog(view);
        QTRY_VERIFY(view.settingsSheet());
        // Only the first ten characters are compared, so the rest of the shown message may differ.
        QVERIFY(view.errorMessage()->startsWith(message(BillingError::Code::sellerIncomplete).left(10)));
        QVERIFY(view.errorNotice()->isVisible());
        QVERIFY(!invoice->number());
        // The refusal comes before any number is asked for.
        QVERIFY(h.account.server.requests("POST", next).isEmpty());

        h.f->completeSeller();
        // The message goes as soon as the details are complete, while the sheet is still open.
        QCOMPARE(view.errorMessage(), std::nullopt);
        QVERIFY(!view.errorNotice()->isVisible());
        view.settingsSheet()->doneButton()->click();
        QTRY_VERIFY(!view.settingsSheet());
        // The confirmation given before the refusal still counts: the user is not asked a second
        // time.
        QVERIFY(!view.validationDialog());
        QCOMPARE(view.errorMessage(), std::nullopt);
        QTRY_VERIFY(invoice->number().has_value());
        QTRY_VERIFY(!view.isValidating());
        QCOMPARE(view.errorMessage(), std::nullopt);
    }

    void anUnreachableServerKeepsTheDraft()
    {
        EditorHarness h(Mode::account);
        h.account.server.inject("POST", next, Fault::drop(), -1);
        auto invoice = h.f->readyDraft(DocumentKind::invoice);
        DocumentDetailView& view = h.open(invoice);
        validateThroughTheDialog(view);
        QTRY_VERIFY(!view.isValidating());
        QCOMPARE(view.errorMessage(), message(BillingError::Code::needsConnection));
        QCOMPARE(view.errorNotice()->text(), message(BillingError::Code::needsConnection));
        QCOMPARE(view.header()->numberLabel()->text(), QStringLiteral("BROUILLON"));
        // "Supprimer" is back, so the hold put on the draft during the attempt has been lifted.
        QCOMPARE(labels(view), QStringList({"Aperçu PDF", "Supprimer", "Valider la facture"}));
        QVERIFY(!invoice->number());
        QVERIFY(!view.notesSection()->notes()->isReadOnly());
    }

    // A refused session shows the server's message; a second failure replaces the first.
    void failuresShowTheLastMessage()
    {
        EditorHarness h(Mode::account);
        // Faults are used in the order they are injected: the first attempt gets the 401, the
        // second the dropped connection.
        h.account.server.inject("POST", next, Fault::status(401, R"({"error":"Jeton révoqué."})"));
        h.account.server.inject("POST", next, Fault::drop(), -1);
        auto invoice = h.f->readyDraft(DocumentKind::quote);
        DocumentDetailView& view = h.open(invoice);
        validateThroughTheDialog(view);
        QTRY_VERIFY(!view.isValidating());
        QCOMPARE(view.errorMessage(), QStringLiteral("Jeton révoqué."));
        // The validation button clears the message before asking.
        view.trigger(Item::validate);
        QCOMPARE(view.errorMessage(), std::nullopt);
        QVERIFY(!view.errorNotice()->isVisible());
        // The dialog is already open, so validateThroughTheDialog() is not used here: it would
        // trigger the action again.
        QTest::mouseClick(
            view.validationDialog()->findChild<QPushButton*>(QStringLiteral("confirmValidation")), Qt::LeftButton);
        QTRY_VERIFY(!view.isValidating());
        QCOMPARE(view.errorMessage(), message(BillingError::Code::needsConnection));
        QCOMPARE(view.errorNotice()->text(), message(BillingError::Code::needsConnection));
        QVERIFY(!invoice->number());
    }

    // Closing the editor does not stop the validation, which then touches nothing of it.
    void theEditorGoesWhileTheServerAnswers()
    {
        EditorHarness h(Mode::account);
        h.account.server.inject("POST", next, Fault::hold());
        auto invoice = h.f->readyDraft(DocumentKind::invoice);
        DocumentDetailView& view = h.open(invoice);
        validateThroughTheDialog(view);
        // Makes sure the request has reached the server before the editor is closed below.
        QTRY_COMPARE(h.account.server.heldCount(), 1);
        QVERIFY(BillingService::isValidating(*invoice));

        // Another editor opened on the document meanwhile is read-only until the validation ends.
        DocumentDetailView other(invoice, {}, {}, h.environment(), h.f->context.get());
        QVERIFY(other.locked());
        QVERIFY(!labels(other).contains(QStringLiteral("Supprimer")));
        QVERIFY(other.notesSection()->notes()->isReadOnly());

        // Destroys the first editor, so the view reference must not be used from here on. The
        // answer is released only afterwards, to arrive with that editor gone.
        h.view.reset();
        h.account.server.releaseHeld();
        QTRY_VERIFY(invoice->number().has_value());
        QTRY_VERIFY(!other.locked());
        // No longer held, yet still not editable: the document now has its number.
        QVERIFY(!other.editable());
    }

    void noTokenNoRequest()
    {
        EditorHarness h(Mode::account);
        h.account.server.setStrict(true);
        auto removal = h.account.secrets.remove(QStringLiteral("token"));
        // Validating before the token has left the store could still find it and send a request.
        QTRY_VERIFY(!h.account.secrets.values().contains(QStringLiteral("token")));
        auto invoice = h.f->readyDraft(DocumentKind::invoice);
        // Kept to show that a failed validation in account mode does not fall back on local
        // numbering.
        const auto countersBefore = h.f->settings()->localCounters();
        DocumentDetailView& view = h.open(invoice);
        validateThroughTheDialog(view);
        QTRY_VERIFY(!view.isValidating());
        QCOMPARE(view.errorMessage(), QStringLiteral("Session expirée, reconnectez-vous."));
        QVERIFY(!invoice->number());
        QCOMPARE(h.f->settings()->localCounters(), countersBefore);
        // With no request sent, the session message above cannot be a server's answer.
        QVERIFY(h.account.server.requests().isEmpty());
    }

    void theLocalModeUsesTheLocalCounters()
    {
        EditorHarness h(Mode::local);
        h.account.server.setStrict(true);
        auto invoice = h.f->readyDraft(DocumentKind::invoice);
        DocumentDetailView& view = h.open(invoice);
        view.trigger(Item::validate);
        // The dialog's text is read before confirming, hence the separate steps instead of the
        // helper.
        QVERIFY(!view.validationDialog()->informativeText().contains(QStringLiteral("connexion internet")));
        QTest::mouseClick(
            view.validationDialog()->findChild<QPushButton*>(QStringLiteral("confirmValidation")), Qt::LeftButton);
        QTRY_VERIFY(invoice->number().has_value());
        QCOMPARE(*invoice->number(), QStringLiteral("F2026-0001"));
        // Counters are keyed by kind and year: "invoice|2026" standing at 1 goes with the number
        // F2026-0001.
        QCOMPARE(h.f->settings()->localCounters().value(QStringLiteral("invoice|2026")), qint64(1));
        QVERIFY(h.account.server.requests().isEmpty());
        QTRY_VERIFY(!view.isValidating());
        QVERIFY(view.paymentCard()->isVisible());
    }
};

// Creates the QApplication that initTestCase() reaches through qApp.
QTEST_MAIN(TestDocumentEditorValidation)
#include "tst_DocumentEditorValidation.moc"

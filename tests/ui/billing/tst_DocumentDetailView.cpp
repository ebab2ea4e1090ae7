/*
 * Drives the real document editor through its widgets and checks the billing record behind it, in
 * both directions: what is typed or clicked must reach the record, and what changes in the record
 * must reach the screen. Each test prepares a document with EditorHarness, opens it with open()
 * and then works on the view's parts: header, lines, client, conditions, notes, payment and
 * totals. The harness also collects what the editor reports to its host, such as documents to open
 * next and deletions, so those outcomes are checked there.
 */
#include "../kit/AmountTyping.h"
#include "EditorHarness.h"
#include "TestPaths.h"

#include "billing/BillingService.h"
#include "billing/DayStepper.h"
#include "billing/DocumentActionsRow.h"
#include "billing/DocumentClientCard.h"
#include "billing/DocumentConditionsCard.h"
#include "billing/DocumentDatesRow.h"
#include "billing/DocumentHeader.h"
#include "billing/DocumentLineRow.h"
#include "billing/DocumentLineRules.h"
#include "billing/DocumentLinesSection.h"
#include "billing/DocumentLinesView.h"
#include "billing/DocumentNotesSection.h"
#include "billing/DocumentPaymentCard.h"
#include "billing/DocumentTotalsCard.h"
#include "billing/NoticeBanner.h"
#include "kit/AppStyle.h"
#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/QuantityField.h"
#include "kit/Theme.h"
#include "library/Library.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using Mode = EditorHarness::Mode;
using DocumentActions::Item;

namespace {

// The labels come in the order the editor offers its actions. Tests compare the whole list, so a
// new, missing or moved action shows up as a failure.
QStringList labels(const DocumentDetailView& view)
{
    QStringList shown;
    for (const auto& action : view.actions())
        shown.append(action.label);
    return shown;
}

// Includes the leading entry that stands for no choice, such as "Choisir…", so the positions match
// the indexes the tests pass to activated().
QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int index = 0; index < combo->count(); ++index)
        texts.append(combo->itemText(index));
    return texts;
}

// Focus can arrive after setFocus() returns, so this waits for it: keys sent earlier could miss
// the field. The check returns from this helper only, so a test that failed here still runs its
// next lines.
void focus(QWidget* widget)
{
    widget->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

void saveShot(QWidget& view, const QString& name)
{
    // Rows and labels added while the editor is on screen show once the event loop has run.
    QTest::qWait(50);
    const QImage image = view.grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("billing"))).filePath(name + QStringLiteral(".png"))));
}

} // namespace

class TestDocumentDetailView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Numbering and issuing happen on the record, with no call to the view, and the open editor
    // must switch by itself: number style, payment card, notes as plain text and another set of
    // actions. The internal note stays editable in place. A numbered quote has no payment card, so
    // having a number isn't enough to show it.
    void aDraftAndTheSameDocumentNumbered()
    {
        EditorHarness h;
        auto invoice = h.f->readyDraft(DocumentKind::invoice);
        DocumentDetailView& view = h.open(invoice);
        QLabel* number = view.header()->numberLabel();
        QCOMPARE(number->text(), QStringLiteral("BROUILLON"));
        QVERIFY(number->font().italic());
        QCOMPARE(number->palette().color(QPalette::WindowText), Theme::textMuted());
        QVERIFY(!view.paymentCard()->isVisible());
        QCOMPARE(labels(view), QStringList({"Aperçu PDF", "Supprimer", "Valider la facture"}));
        QVERIFY(view.findChild<QPushButton*>(QStringLiteral("action-validate")));

        // The same editor follows the record once it is numbered.
        invoice->setNumber(QStringLiteral("F2026-0001"));
        invoice->setStatus(DocumentStatus::issued);
        QCOMPARE(number->text(), QStringLiteral("F2026-0001"));
        QVERIFY(!number->font().italic());
        QCOMPARE(number->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(view.paymentCard()->isVisible());
        QVERIFY(!view.notesSection()->notes()->isVisible());
        QVERIFY(view.notesSection()->internalNote()->isVisible());
        QCOMPARE(view.notesSection()->notesText()->text(), QStringLiteral("—"));
        QCOMPARE(labels(view), QStringList({"PDF", "Note de crédit"}));

        auto quote = h.f->readyDraft(DocumentKind::quote);
        quote->setNumber(QStringLiteral("D2026-0001"));
        DocumentDetailView& quoteView = h.open(quote);
        QVERIFY(!quoteView.paymentCard()->isVisible());
    }

    // Typing goes into the record at each keystroke; changes made elsewhere meanwhile reach every other field and
    // row, and the entry fields stay the same widgets.
    void typingAcrossLiveRefreshes()
    {
        EditorHarness h;
        // Two lines are needed: the first holds the entry fields and the second is only painted.
        // Lines are then addressed by id, not by position, as the edits made from outside do.
        auto draft = h.f->draft(
            DocumentKind::invoice, {BillingFixture::line(1000), BillingFixture::line(2000)}, h.f->client());
        const QUuid first = draft->lines().at(0).id;
        const QUuid second = draft->lines().at(1).id;
        DocumentDetailView& view = h.open(draft);
        DocumentLinesSection* lines = view.linesSection();
        QCOMPARE(lines->lineCount(), 2);
        // Kept until the end of the test, where it is compared with the section's current editor:
        // a refresh that replaced these widgets would lose the user's focus and cursor.
        DocumentLineRow* editor = lines->editor();
        QVERIFY(editor);
        QCOMPARE(editor->lineId(), first);

        QPlainTextEdit* description = editor->description();
        focus(description);
        description->moveCursor(QTextCursor::End);
        QTest::keyClicks(description, QStringLiteral(" moteur"));
        QCOMPARE(draft->lines().at(0).description, QStringLiteral("Reprogrammation moteur"));

        // Another editor (or a pull) changes both lines meanwhile.
        DocumentLineRules::updateLine(*draft, second, [](DocumentLine& line) {
            line.description = QStringLiteral("Diagnostic");
            line.unitCents = 4500;
        });
        DocumentLineRules::updateLine(
            *draft, first, [](DocumentLine& line) { line.description = QStringLiteral("Changé ailleurs"); });
        // The record now says "Changé ailleurs" for this line, yet the focused field keeps the
        // user's text. The other line has no field in use and shows its new values at once.
        QVERIFY(description->hasFocus());
        QCOMPARE(description->toPlainText(), QStringLiteral("Reprogrammation moteur"));
        QCOMPARE(lines->rowTexts(1).at(0), QStringLiteral("Diagnostic"));
        QCOMPARE(lines->rowTexts(1).at(2), QStringLiteral("45,00"));
        QTest::keyClicks(description, QStringLiteral(" 2"));
        // The next keystroke writes the field as the user sees it.
        QCOMPARE(draft->lines().at(0).description, QStringLiteral("Reprogrammation moteur 2"));

        QLineEdit* price = editor->unitPrice()->lineEdit();
        focus(price);
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("12,5"));
        QCOMPARE(draft->lines().at(0).unitCents, qint64(1250));
        draft->setNotes(QStringLiteral("Remarque d’ailleurs"));
        // Here the change hits the line beside the one being priced. The field must keep "12,5" as
        // typed, not reformat it to "12,50", while the row total already counts 1250 cents. With
        // the second line at 3 × 4500, the upper total is 1250 + 13500 = 14750 cents.
        DocumentLineRules::updateLine(*draft, second, [](DocumentLine& line) { line.quantity = 3; });
        QCOMPARE(price->text(), QStringLiteral("12,5"));
        QVERIFY(price->hasFocus());
        QCOMPARE(lines->rowTexts(1).at(1), QStringLiteral("3"));
        QCOMPARE(editor->total()->text(), Money::format(1250));
        QCOMPARE(view.notesSection()->notes()->toPlainText(), QStringLiteral("Remarque d’ailleurs"));
        QCOMPARE(lines->editor(), editor);
        QCOMPARE(view.totalsCard()->shown().upper.first().amount, Money::format(1250 + 3 * 4500));
    }

    // The limits themselves are accepted and the first value beyond them is refused. A refusal
    // puts the record back to what it held before the typing began, not to the last valid prefix,
    // while the field keeps the typed text and shows a note.
    void valuesBeyondTheirRangeAreNotStored()
    {
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::invoice, {BillingFixture::line(1000)}, h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLineRow* row = view.linesSection()->editor();
        QLineEdit* quantity = row->quantity()->lineEdit();
        focus(quantity);
        quantity->selectAll();
        // Typed in two steps to stand on both sides of the limit: 1000000 is stored, then one more
        // 0 makes 10000000, which is refused, and the stored quantity returns to 1.
        QTest::keyClicks(quantity, QStringLiteral("1000000"));
        QCOMPARE(draft->lines().first().quantity, 1e6);
        // Refused whole, as amounts are: the quantity goes back to the one stored before the typing.
        QTest::keyClicks(quantity, QStringLiteral("0"));
        QCOMPARE(draft->lines().first().quantity, 1.0);
        QCOMPARE(quantity->text(), QStringLiteral("10000000"));
        QVERIFY(row->quantity()->note()->isVisible());

        QLineEdit* discount = row->discount()->lineEdit();
        focus(discount);
        QTest::keyClicks(discount, QStringLiteral("100"));
        QCOMPARE(draft->lines().first().discountPercent, 100.0);
        // Turns 100 into 1005. The discount falls back to 0, its value before the typing, and not
        // to the 100 stored a moment earlier.
        QTest::keyClicks(discount, QStringLiteral("5"));
        QCOMPARE(draft->lines().first().discountPercent, 0.0);
        QVERIFY(row->discount()->note()->isVisible());

        QLineEdit* price = row->unitPrice()->lineEdit();
        focus(price);
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("99999999999999999999"));
        // The amount is refused whole: what its first keys stored ("999999" was within range) goes too.
        QCOMPARE(draft->lines().first().unitCents, qint64(1000));
        QCOMPARE(price->text(), QStringLiteral("99999999999999999999"));
        QVERIFY(row->unitPrice()->note()->isVisible());
    }

    // Adding a job creates a line and, while the document names no vehicle, also takes over the
    // job's vehicle. A second job on another car adds its line but leaves the label alone:
    // Volkswagen stays although the next job is the Renault's.
    void addingAJob()
    {
        EditorHarness h;
        auto client = h.f->client();
        auto golf = h.vehicle(client, QStringLiteral("Volkswagen"), QStringLiteral("1-abc-123"));
        auto clio = h.vehicle(client, QStringLiteral("Renault"), QStringLiteral("2-def-456"));
        h.job(golf, 3, QStringLiteral("Stage 1"));
        h.job(clio, 12, QStringLiteral("Vidange"));
        auto draft = h.f->draft(DocumentKind::invoice, {}, client);
        DocumentDetailView& view = h.open(draft);
        QVERIFY(view.linesSection()->jobMenuButton()->isVisible());
        // The menu is never popped up here, so the signal that precedes its opening is emitted by
        // hand before the entries are read. Jobs come latest first, 12 March before 3 March,
        // though they were created the other way round.
        emit view.linesSection()->jobMenu()->aboutToShow();
        const QList<QAction*> entries = view.linesSection()->jobMenu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0]->text(), QStringLiteral("12 mars 2026 — Vidange — Renault"));
        QCOMPARE(entries[1]->text(), QStringLiteral("3 mars 2026 — Stage 1 — Volkswagen"));

        entries[1]->trigger();
        QCOMPARE(draft->vehicleLabel(), QStringLiteral("Volkswagen · 1-ABC-123"));
        QCOMPARE(draft->lines().size(), 1);
        // Announces the menu again and fetches its actions anew, so that the entry triggered
        // belongs to the current menu and not to the list read before the first job was added.
        emit view.linesSection()->jobMenu()->aboutToShow();
        view.linesSection()->jobMenu()->actions().at(0)->trigger();
        QCOMPARE(draft->lines().size(), 2);
        QCOMPARE(draft->vehicleLabel(), QStringLiteral("Volkswagen · 1-ABC-123"));
        QCOMPARE(view.linesSection()->lineCount(), 2);
        QVERIFY(!view.linesSection()->emptyText()->isVisible());
        QCOMPARE(view.clientCard()->vehiclePicker()->currentText(), QStringLiteral("Volkswagen · 1-ABC-123"));

        // Without a client, or with a client without jobs, only the empty line is offered.
        draft->setClient(nullptr);
        QVERIFY(!view.linesSection()->jobMenuButton()->isVisible());
        QVERIFY(view.linesSection()->addLineButton()->isVisible());
        // Changed while the editor is already open: the new line must take the default rate in
        // force when the button is clicked, not one read when the editor opened.
        h.f->settings()->setDefaultVatRate(6);
        QTest::mouseClick(view.linesSection()->addLineButton(), Qt::LeftButton);
        QCOMPARE(draft->lines().size(), 3);
        QCOMPARE(draft->lines().last().vatRate, 6.0);
        QCOMPARE(view.linesSection()->rowTexts(2).at(4), QStringLiteral("6 %"));
    }

    // The trash of a row deletes its line, whether the row is the one being edited or a painted one.
    void deletingTheMiddleLine()
    {
        // Four lines with different prices make it clear which one went. Removing index 1 from
        // 100, 200, 300, 400 leaves 100, 300, 400; removing index 1 again leaves 100, 400.
        EditorHarness h;
        auto draft = h.f->draft(DocumentKind::quote,
            {BillingFixture::line(100), BillingFixture::line(200), BillingFixture::line(300),
                BillingFixture::line(400)},
            h.f->client());
        DocumentDetailView& view = h.open(draft);
        DocumentLinesView* lines = view.linesSection()->view();
        // A painted row has no button widget to click, so the click goes to the viewport, at the
        // centre of the cell where the trash is drawn.
        QTest::mouseClick(
            lines->viewport(), Qt::LeftButton, {}, lines->cellRect(1, DocumentLinesView::Cell::remove).center());
        QCOMPARE(draft->lines().size(), 3);
        QCOMPARE(draft->lines().at(0).unitCents, qint64(100));
        QCOMPARE(draft->lines().at(1).unitCents, qint64(300));
        QCOMPARE(draft->lines().at(2).unitCents, qint64(400));

        // Moves the entry fields to the 300 line, so this time the trash is a real button
        // belonging to the editor. After the deletion the fields must hold the 400 line, shown as
        // "4,00", or the next keystroke would aim at a line that is gone.
        lines->editRow(1);
        QTest::mouseClick(view.linesSection()->editor()->deleteButton(), Qt::LeftButton);
        QCOMPARE(draft->lines().size(), 2);
        QCOMPARE(draft->lines().at(1).unitCents, qint64(400));
        // The fields go to the line now in the deleted one's place.
        QCOMPARE(view.linesSection()->editor()->lineId(), draft->lines().at(1).id);
        QCOMPARE(view.linesSection()->editor()->unitPrice()->lineEdit()->text(), QStringLiteral("4,00"));
    }

    void ratePickersOutsideTheStandardMode()
    {
        EditorHarness h;
        auto draft = h.f->draft(
            DocumentKind::invoice, {BillingFixture::line(1000, 6), BillingFixture::line(1000, 21)}, h.f->client());
        // Set before opening, so the editor starts outside the standard mode. The rates stay
        // stored and visible, 6 % and 21 %, and only the picker is disabled, which lets a return
        // to the standard mode bring them back into use.
        draft->setVatMode(VatMode::franchise);
        DocumentDetailView& view = h.open(draft);
        DocumentLineRow* editor = view.linesSection()->editor();
        QVERIFY(!editor->vatRate()->isEnabled());
        QCOMPARE(editor->vatRate()->currentText(), QStringLiteral("6 %"));
        QCOMPARE(view.linesSection()->rowTexts(1).at(4), QStringLiteral("21 %"));
        QComboBox* mode = view.conditionsCard()->vatModePicker();
        QCOMPARE(mode->currentText(), QStringLiteral("Franchise des petites entreprises"));
        // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the
        // tests emit it themselves to stand for a pick from the list.
        emit mode->activated(mode->findText(QStringLiteral("TVA belge")));
        QCOMPARE(draft->vatMode(), VatMode::standard);
        QVERIFY(editor->vatRate()->isEnabled());

        // Once the document has a number there are no entry fields left, and under this mode the
        // painted rows show a dash in place of the rate.
        draft->setVatMode(VatMode::exportSale);
        draft->setNumber(QStringLiteral("F-9"));
        QVERIFY(!view.linesSection()->editor());
        QCOMPARE(view.linesSection()->rowTexts(0).at(4), QStringLiteral("—"));
        QCOMPARE(view.linesSection()->rowTexts(0).at(3), QStringLiteral("—"));
    }

    void theClientAndVehiclePickers()
    {
        EditorHarness h;
        auto zoe = h.f->client(QStringLiteral("Zoller"));
        auto anne = h.f->client(QStringLiteral("Abels"));
        h.vehicle(anne, QStringLiteral("Audi"), QStringLiteral("1-aaa-111"));
        auto draft = h.f->draft(DocumentKind::invoice, {}, anne);
        // A label that matches none of the client's vehicles. Opening the editor must neither
        // overwrite it nor pass it off as one of the entries, so the picker has no current index.
        draft->setVehicleLabel(QStringLiteral("Ancienne voiture"));
        DocumentDetailView& view = h.open(draft);
        QComboBox* clients = view.clientCard()->clientPicker();
        QComboBox* vehicles = view.clientCard()->vehiclePicker();
        // Sorted by last name, not by creation: Zoller was created first and comes last. Index 0
        // means no client, so Abels is 1 and Zoller is 2 in the calls below.
        QCOMPARE(comboTexts(clients), QStringList({"Choisir…", "Anne Abels", "Anne Zoller"}));
        QCOMPARE(clients->currentIndex(), 1);
        // A stale label stays stored and chooses nothing.
        QVERIFY(vehicles->isVisible());
        QCOMPARE(vehicles->currentIndex(), -1);
        QCOMPARE(draft->vehicleLabel(), QStringLiteral("Ancienne voiture"));
        QCOMPARE(comboTexts(vehicles), QStringList({"Aucun véhicule", "Audi · 1-AAA-111"}));

        emit vehicles->activated(1);
        QCOMPARE(draft->vehicleLabel(), QStringLiteral("Audi · 1-AAA-111"));
        // Changing the client must drop the vehicle label, which named a car of the previous
        // client. The new client has no vehicles, so the vehicle picker disappears as well.
        emit clients->activated(2);
        QCOMPARE(draft->client(), zoe);
        QVERIFY(draft->vehicleLabel().isEmpty());
        QVERIFY(!vehicles->isVisible());
        emit clients->activated(0);
        QCOMPARE(draft->client(), nullptr);
        QCOMPARE(view.clientCard()->partyTexts(), QStringList({"Aucun client choisi"}));

        // The picker is a live query: a deleted client leaves it.
        Library::remove(zoe, *h.f->context);
        QTRY_COMPARE(comboTexts(clients), QStringList({"Choisir…", "Anne Abels"}));
        QCOMPARE(clients->currentIndex(), 0);
        QCOMPARE(view.clientCard()->partyTexts(), QStringList({"Aucun client choisi"}));
    }

    // The client block of a credit note is text only, and a notice names the invoice it credits.
    // The payment terms are hidden too.
    void aCreditNoteShowsItsSnapshotWithoutPickers()
    {
        EditorHarness h;
        auto invoice = h.issuedInvoice();
        auto credit = BillingService::creditNote(*invoice, *h.f->context);
        DocumentDetailView& view = h.open(credit);
        QVERIFY(!view.clientCard()->clientPicker()->isVisible());
        QVERIFY(!view.clientCard()->vehiclePicker()->isVisible());
        QCOMPARE(view.clientCard()->partyTexts(),
            QStringList({"Anne Lebrun", "Avenue Louise 5", "1050 Bruxelles", "Belgique"}));
        QCOMPARE(view.visibleNotices().first()->text(), QStringLiteral("Crédite la facture F2026-0007 du 1 mars 2026"));
        QVERIFY(!view.conditionsCard()->paymentTerms()->isVisible());
    }

    void aMissingServiceDateIsShownWithoutBeingWritten()
    {
        EditorHarness h;
        auto draft = h.f->readyDraft(DocumentKind::invoice);
        // Saved before the editor opens, so that hasChanges() can reveal a write caused by merely
        // showing the document. The field displays 14 March while the record still has no service
        // date; only the user's own change to 10 March stores one.
        QVERIFY(h.f->save());
        DocumentDetailView& view = h.open(draft);
        QCOMPARE(view.conditionsCard()->serviceDate()->date(), QDate(2026, 3, 14));
        QVERIFY(!draft->serviceDate());
        QVERIFY(!h.f->context->hasChanges());
        view.conditionsCard()->serviceDate()->setDate(QDate(2026, 3, 10));
        QCOMPARE(draft->serviceDate(), BillingFixture::day(2026, 3, 10));
        QVERIFY(view.conditionsCard()->paymentTerms()->isVisible());
    }

    // A pull that changes the notes, the internal note or the service date: a field the user is not in shows it at
    // once; the one being typed in keeps the user's text, writes only the user's change, and shows the document once
    // left.
    void fieldsFollowAPull()
    {
        EditorHarness h;
        auto draft = h.f->readyDraft(DocumentKind::invoice);
        draft->setNotes(QStringLiteral("Garantie 1 an"));
        DocumentDetailView& view = h.open(draft);
        QPlainTextEdit* notes = view.notesSection()->notes();
        QPlainTextEdit* internal = view.notesSection()->internalNote();
        QDateEdit* serviceDate = view.conditionsCard()->serviceDate();
        focus(notes);
        notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(notes, QStringLiteral(" pieces"));
        QCOMPARE(draft->notes(), QStringLiteral("Garantie 1 an pieces"));

        // The notes field has the focus and an edit of its own when the record changes under it.
        // It goes on showing "Garantie 1 an pieces", while the internal note and the service date,
        // which the user is not in, follow at once.
        draft->setNotes(QStringLiteral("Garantie 2 ans"));
        draft->setInternalNote(QStringLiteral("Client pressé"));
        draft->setServiceDate(BillingFixture::day(2026, 3, 2));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Garantie 1 an pieces"));
        QCOMPARE(internal->toPlainText(), QStringLiteral("Client pressé"));
        QCOMPARE(serviceDate->date(), QDate(2026, 3, 2));
        // Only the new keystroke is carried over to the record: the dot is appended to the pulled
        // "Garantie 2 ans", and " pieces", typed before the pull, isn't written back over it. The
        // field itself catches up when the focus leaves it.
        QTest::keyClicks(notes, QStringLiteral("."));
        QCOMPARE(draft->notes(), QStringLiteral("Garantie 2 ans."));
        QCOMPARE(draft->internalNote(), QStringLiteral("Client pressé"));
        focus(internal);
        QCOMPARE(notes->toPlainText(), QStringLiteral("Garantie 2 ans."));

        // Same rule for a date that is focused but untouched: it shows 2 March until it is left,
        // then 5 March. Leaving must not write the outdated 2 March into the record.
        focus(serviceDate);
        draft->setServiceDate(BillingFixture::day(2026, 3, 5));
        QCOMPARE(serviceDate->date(), QDate(2026, 3, 2));
        focus(internal);
        QCOMPARE(serviceDate->date(), QDate(2026, 3, 5));
        QCOMPARE(draft->serviceDate(), BillingFixture::day(2026, 3, 5));
    }

    // A payment recorded elsewhere replaces the entry the user has left as it was loaded; an amount the user typed
    // stays until it is recorded.
    void thePaymentEntryFollowsAPull()
    {
        EditorHarness h;
        auto invoice = h.issuedInvoice();
        DocumentDetailView& view = h.open(invoice);
        DocumentPaymentCard* card = view.paymentCard();
        QLineEdit* amount = card->amountField()->lineEdit();
        QCOMPARE(amount->text(), QStringLiteral("0,00"));
        // The entry has not been touched, so it follows the record from 0,00 to 25,00 and takes
        // the payment's date with it.
        BillingService::recordPayment(*invoice, 2500, BillingFixture::day(2026, 3, 12));
        QCOMPARE(amount->text(), QStringLiteral("25,00"));
        QCOMPARE(card->dateField()->date(), QDate(2026, 3, 12));

        focus(amount);
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("40"));
        focus(card->dateField());
        // The user has typed 40 and moved on to the date without recording. This payment must not
        // replace the pending entry, so recording stores 4000 cents dated 12 March, the date
        // already in the card, and neither the 3000 cents nor 13 March.
        BillingService::recordPayment(*invoice, 3000, BillingFixture::day(2026, 3, 13));
        QCOMPARE(amount->text(), QStringLiteral("40,00"));
        QTest::mouseClick(card->recordButton(), Qt::LeftButton);
        QCOMPARE(invoice->paidCents(), qint64(4000));
        QCOMPARE(invoice->paidDate()->date(), QDate(2026, 3, 12));
    }

    // The amount received reads what is typed as every amount field does; the amount recorded is the one shown.
    void typedPaymentAmounts_data() { AmountTyping::rows(NumericEntry::amountLimitCents, 0); }
    // Runs once per row of typed text. A payment is recorded before the editor opens, so the
    // typing replaces an existing amount. The amount is read back from the card while typing, and
    // the invoice is checked only after the click on the record button.
    void typedPaymentAmounts()
    {
        QFETCH(std::optional<qint64>, cents);
        EditorHarness h;
        auto invoice = h.issuedInvoice();
        BillingService::recordPayment(*invoice, AmountTyping::startCents, BillingFixture::day(2026, 3, 12));
        DocumentPaymentCard* card = h.open(invoice).paymentCard();
        AmountTyping::typeAndLeave(
            card->amountField(), card->dateField(), [card]() -> std::optional<qint64> { return card->paymentCents(); });
        QTest::mouseClick(card->recordButton(), Qt::LeftButton);
        QCOMPARE(std::optional<qint64>(invoice->paidCents()), cents);
    }

    // An issued invoice shows its VAT regime as text in place of the picker. The rows for the
    // service date and the payment reference are hidden as long as there is nothing to show, and
    // the reference appears as soon as the record gets one.
    void readOnlyConditions()
    {
        EditorHarness h;
        auto invoice = h.issuedInvoice();
        DocumentDetailView& view = h.open(invoice);
        QVERIFY(!view.conditionsCard()->vatModePicker()->isVisible());
        QVERIFY(view.conditionsCard()->findChild<QWidget*>(QStringLiteral("regime"))->isVisible());
        QVERIFY(!view.conditionsCard()->findChild<QWidget*>(QStringLiteral("serviceDateRow"))->isVisible());
        QVERIFY(!view.conditionsCard()->findChild<QWidget*>(QStringLiteral("reference"))->isVisible());
        invoice->setStructuredReference(QStringLiteral("+++260/0000/00797+++"));
        QVERIFY(view.conditionsCard()->findChild<QWidget*>(QStringLiteral("reference"))->isVisible());
    }

    // The two modes differ in what a deletion leaves behind: no tombstone for a local store, one
    // for an account.
    void deletion_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<qsizetype>("tombstones");
        QTest::newRow("local") << Mode::local << qsizetype(0);
        QTest::newRow("account") << Mode::account << qsizetype(1);
    }

    // The host leaves the draft first and destroys the editor; the record goes about 0.2 s later.
    void deletion()
    {
        QFETCH(Mode, mode);
        QFETCH(qsizetype, tombstones);
        EditorHarness h(mode);
        auto draft = h.f->readyDraft(DocumentKind::quote);
        DocumentDetailView& view = h.open(draft);
        view.trigger(Item::remove);
        QPointer<QMessageBox> dialog = view.deletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer ce brouillon ?"));
        QCOMPARE(dialog->defaultButton()->text(), QStringLiteral("Annuler"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDeletion")), Qt::LeftButton);
        // After this wait the next checks run without going back to the event loop, so they catch
        // the state in between: the host was told, the editor is gone, and the draft is still
        // there. Deleting the record first would leave an editor on screen over a deleted
        // document.
        QTRY_COMPARE(h.deletedCalls, 1);
        QVERIFY(h.documentThereAtOnDeleted);
        QVERIFY(!h.view);
        QVERIFY(!draft->isDeleted());
        // Waits for the delayed removal. The count below is read again afterwards, because the
        // removal itself must not report the deletion a second time.
        QTRY_VERIFY(draft->isDeleted());
        QCOMPARE(h.tombstones(), tombstones);
        QCOMPARE(h.deletedCalls, 1);
    }

    // Removing an unrelated client must not disturb the editor. Removing the draft's own client
    // must make it leave, with a single report to the host and without waiting for the event loop.
    void aDocumentDeletedElsewhereIsLeft()
    {
        EditorHarness h;
        auto draft = h.f->readyDraft(DocumentKind::invoice);
        h.open(draft);
        Library::remove(h.f->client(QStringLiteral("Autre")), *h.f->context);
        QCOMPARE(h.deletedCalls, 0);
        Library::remove(draft->client(), *h.f->context);
        QCOMPARE(h.deletedCalls, 1);
        QVERIFY(!h.view);
    }

    void thePayment()
    {
        EditorHarness h;
        auto invoice = h.issuedInvoice();
        // The full payment is what remains after credits: 12100 cents with VAT less 2100 credited
        // makes 10000. Paying it turns the status to paid and brings the remaining amount to 0.
        invoice->setCreditedCents(2100);
        DocumentDetailView& view = h.open(invoice);
        DocumentPaymentCard* card = view.paymentCard();
        QVERIFY(!card->paidLine()->isVisible());
        QCOMPARE(card->fullButton()->text(), QStringLiteral("Payée en totalité"));
        QTest::mouseClick(card->fullButton(), Qt::LeftButton);
        QCOMPARE(invoice->paidCents(), qint64(10000));
        QCOMPARE(invoice->status(), DocumentStatus::paid);
        QCOMPARE(card->amountField()->lineEdit()->text(), QStringLiteral("100,00"));
        QCOMPARE(card->paidLine()->text(), Money::format(10000) + QStringLiteral(" reçus le 14 mars 2026"));
        QCOMPARE(view.totalsCard()->shown().lower.last(), (DocumentTotalsRows::Row{"Reste à payer", Money::format(0)}));

        // Typing 0 and recording removes the payment and its date.
        QLineEdit* amount = card->amountField()->lineEdit();
        focus(amount);
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("0"));
        QTest::mouseClick(card->recordButton(), Qt::LeftButton);
        QCOMPARE(invoice->paidCents(), qint64(0));
        QVERIFY(!invoice->paidDate());
        QVERIFY(!card->paidLine()->isVisible());
        QCOMPARE(invoice->status(), DocumentStatus::issued);

        // Credited in full, the full payment is 0 and removes what was recorded.
        BillingService::recordPayment(*invoice, 500, h.f->clock.now());
        // Credits now equal the whole total, so the full payment is 12100 − 12100 = 0. Recording 0
        // clears the 500 cents and their date, just as typing 0 does, and leaves no payment of
        // nothing behind.
        invoice->setCreditedCents(12100);
        QTest::mouseClick(card->fullButton(), Qt::LeftButton);
        QCOMPARE(invoice->paidCents(), qint64(0));
        QVERIFY(!invoice->paidDate());
    }

    // The payment card serves a credit note too, with its own wording: the full amount is the
    // 12100 cents to give back. The lower totals hold the credited total alone, without a line for
    // what remains to pay.
    void aCreditNoteIsRefunded()
    {
        EditorHarness h;
        auto credit = h.f->readyDraft(DocumentKind::credit);
        credit->setNumber(QStringLiteral("NC2026-0001"));
        credit->setStatus(DocumentStatus::issued);
        DocumentDetailView& view = h.open(credit);
        QCOMPARE(view.paymentCard()->fullButton()->text(), QStringLiteral("Remboursée en totalité"));
        QTest::mouseClick(view.paymentCard()->fullButton(), Qt::LeftButton);
        QCOMPARE(credit->paidCents(), qint64(12100));
        QCOMPARE(credit->status(), DocumentStatus::paid);
        QCOMPARE(view.totalsCard()->shown().lower,
            (QList<DocumentTotalsRows::Row>{{"Total crédité TVAC", Money::format(12100), true}}));
    }

    // The editor doesn't navigate by itself: it creates the related document and hands it to the
    // host, so the results are read from the harness's list, which grows across both editors. The
    // credit note points to its invoice by uuid, and the new invoice carries the quote's number.
    void creditNoteConversionAndOutcome()
    {
        EditorHarness h;
        auto invoice = h.issuedInvoice();
        DocumentDetailView& view = h.open(invoice);
        view.trigger(Item::creditNote);
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.opened[0]->kind(), DocumentKind::credit);
        QCOMPARE(h.opened[0]->relatedUUID(), invoice->uuid());

        auto quote = h.f->readyDraft(DocumentKind::quote);
        quote->setNumber(QStringLiteral("D2026-0002"));
        quote->setStatus(DocumentStatus::issued);
        DocumentDetailView& quoteView = h.open(quote);
        auto* outcome = quoteView.findChild<QToolButton*>(QStringLiteral("action-outcome"));
        QVERIFY(outcome);
        outcome->menu()->actions().at(1)->trigger();
        QCOMPARE(quote->status(), DocumentStatus::refused);
        // The quote has just been marked as refused, and converting it must still work.
        quoteView.trigger(Item::convert);
        QCOMPARE(h.opened.size(), 2);
        QCOMPARE(h.opened[1]->kind(), DocumentKind::invoice);
        QCOMPARE(h.opened[1]->relatedNumber(), QStringLiteral("D2026-0002"));
    }

    // The mail and link operations appear only with their services; a PDF that could not be prepared is reported.
    void mailAndLinkServices()
    {
        EditorHarness h(Mode::account);
        auto quote = h.f->readyDraft(DocumentKind::quote);
        quote->setNumber(QStringLiteral("D2026-0003"));
        quote->setStatus(DocumentStatus::issued);
        DocumentDetailView& bare = h.open(quote);
        QCOMPARE(labels(bare), QStringList({"PDF", "Résultat", "Convertir en facture"}));

        // Captured by reference in the service below, so the test can switch from failure to
        // success without opening the editor again, and count the calls.
        bool fail = true;
        int prepared = 0;
        // The result has two forms: a string is the reason for a failure, and a MailSheet is a
        // function that builds the dialog once the editor is known. Accepting that dialog stamps
        // the sent date on the document, as a mail really sent would.
        h.services.prepareMail = [&](std::shared_ptr<BillingDocument> document,
                                     bool reminder) -> QCoro::Task<Result<DocumentEditorServices::MailSheet, QString>> {
            ++prepared;
            Q_UNUSED(reminder);
            if (fail)
                co_return QStringLiteral("Le dossier temporaire est plein.");
            co_return DocumentEditorServices::MailSheet([document](QWidget* editor) {
                auto* sheet = new QDialog(editor);
                QObject::connect(sheet, &QDialog::accepted, sheet,
                    [document] { document->setSentAt(QDateTime::currentDateTime()); });
                return sheet;
            });
        };
        h.services.quoteLinkSheet
            = [](QWidget* editor, std::shared_ptr<BillingDocument>) { return new QDialog(editor); };
        // Opened again after the services were set, and now "Envoyer" and "Lien client" are
        // offered. The first editor, opened without them, showed neither.
        DocumentDetailView& view = h.open(quote);
        QCOMPARE(labels(view), QStringList({"PDF", "Envoyer", "Lien client", "Résultat", "Convertir en facture"}));
        view.trigger(Item::send);
        QTRY_COMPARE(
            view.errorMessage(), QStringLiteral("Impossible de préparer le PDF : Le dossier temporaire est plein."));
        QVERIFY(view.errorNotice()->isVisible());
        QVERIFY(!view.isPreparingMail());

        fail = false;
        view.trigger(Item::send);
        QTRY_VERIFY(view.mailSheet());
        QCOMPARE(labels(view).at(1), QStringLiteral("Envoyer"));
        // Accepting sets the sent date, and the action's label follows the record from "Envoyer"
        // to "Renvoyer". Until then it had to stay as it was, since preparing a mail isn't sending
        // it.
        view.mailSheet()->accept();
        QCOMPARE(labels(view).at(1), QStringLiteral("Renvoyer"));
        // One call for the failed attempt and one for the successful one: a failure is neither
        // retried in secret nor a bar to trying again.
        QCOMPARE(prepared, 2);

        view.trigger(Item::quoteLink);
        QVERIFY(view.quoteLinkSheet());
    }

    void aFailedPdfExportIsReported()
    {
        EditorHarness h;
        auto draft = h.f->readyDraft(DocumentKind::invoice);
        DocumentDetailView& view = h.open(draft);
        view.trigger(Item::pdf); // cancelled: silent
        QTRY_COMPARE(h.panels.saveRequests().size(), 1);
        QCOMPARE(view.errorMessage(), std::nullopt);
        // Answers with a path in a folder that doesn't exist, so writing the PDF fails. The
        // message must appear in the notice, and no file may be opened afterwards.
        h.panels.answerSave(h.f->dir.filePath(QStringLiteral("absent/dossier/facture.pdf")));
        view.trigger(Item::pdf);
        QTRY_VERIFY(view.errorMessage().has_value());
        QVERIFY(view.errorNotice()->isVisible());
        QCOMPARE(view.errorNotice()->text(), *view.errorMessage());
        QVERIFY(h.workspace.openedFiles.isEmpty());
    }

    // Pictures of three states for looking at: a draft, an overdue invoice with a reminder and a
    // partial payment, and an issued credit note. Each editor is captured before the next document
    // is opened.
    void screenshots()
    {
        EditorHarness h;
        auto client = h.f->client();
        client->setVatNumber(QStringLiteral("BE0123456749"));
        auto draft = h.f->draft(
            DocumentKind::invoice, {BillingFixture::line(45000), BillingFixture::line(8000, 6, 2)}, client);
        draft->setNotes(QStringLiteral("Merci pour votre confiance."));
        saveShot(h.open(draft), QStringLiteral("editor-draft"));

        // Due on 10 March, with one reminder sent on 12 March. The dates row is checked before the
        // capture, so the picture is known to show both.
        auto overdue = h.issuedInvoice(QDate(2026, 3, 10));
        overdue->setReminderCount(1);
        overdue->setLastReminderAt(BillingFixture::day(2026, 3, 12));
        BillingService::recordPayment(*overdue, 5000, BillingFixture::day(2026, 3, 13));
        DocumentDetailView& overdueView = h.open(overdue);
        QVERIFY(overdueView.paymentCard()->isVisible());
        QCOMPARE(overdueView.header()->datesRow()->texts(),
            QStringList({"Émis le 1 mars 2026", "· échéance 10 mars 2026", "· 1 rappel le 12 mars 2026"}));
        saveShot(overdueView, QStringLiteral("editor-overdue-invoice"));

        overdue->setStatus(DocumentStatus::issued);
        auto credit = BillingService::creditNote(*overdue, *h.f->context);
        credit->setNumber(QStringLiteral("NC2026-0001"));
        credit->setIssueDate(BillingFixture::day(2026, 3, 14));
        credit->setStatus(DocumentStatus::issued);
        saveShot(h.open(credit), QStringLiteral("editor-credit-note"));
    }
};

QTEST_MAIN(TestDocumentDetailView)
#include "tst_DocumentDetailView.moc"

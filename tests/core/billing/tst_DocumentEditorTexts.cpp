/*
 * Checks the French texts built for a billing document's page: the row of dates, the notices on
 * related documents and Peppol, the validation dialog and the header. Data functions fill tables,
 * and the test of the same name builds its input from one row at a time. The dates table also
 * holds functions, so a row can set the fields its case needs. Two tests carry the document on
 * into DocumentRowContent and DocumentActions, whose output depends on the same facts as the
 * notices. A fixed moment stands for the present, so the day of the run has no effect.
 */
#include "billing/DocumentActions.h"
#include "billing/DocumentEditorTexts.h"
#include "billing/DocumentRowContent.h"
#include "model/BillingDocument.h"
#include "platform/Format.h"
#include "platform/Money.h"

#include <QTest>

#include <functional>

using DocumentEditorTexts::DatePiece;
using DocumentEditorTexts::Notice;
using DocumentEditorTexts::Tone;
using Prepare = std::function<void(BillingDocument&)>;

namespace {

// Decides what counts as overdue below: a due date of 13 March is past and one of 17 March is
// still ahead. Moving this moment changes the tones the rows must expect.
const QDateTime now(QDate(2026, 3, 14), QTime(10, 0));

// The year is fixed to that of now, so a row needs only month and day: day(3, 17) is the start of
// 17 March 2026, local time.
QDateTime day(int month, int dayOfMonth)
{
    return QDate(2026, month, dayOfMonth).startOfDay();
}

// An invoice numbered on 2 March, due on 17 March.
void issuedInvoice(BillingDocument& document)
{
    document.setNumber(QStringLiteral("F2026-0007"));
    document.setIssueDate(day(3, 2));
    document.setDueDate(day(3, 17));
    // Rows that need another status or due date call this function first and override afterwards;
    // in the other order these setters would undo their change.
    document.setStatus(DocumentStatus::issued);
}

// The VAT number is kept exactly as written in the table, with its case, spaces and dots, so
// reading it leniently is left to the code under test.
PartyInfo buyerWithVat(const QString& vatNumber)
{
    PartyInfo buyer;
    buyer.name = QStringLiteral("Anne Lebrun");
    buyer.vatNumber = vatNumber;
    return buyer;
}

} // namespace

class TestDocumentEditorTexts : public QObject {
    Q_OBJECT

private slots:
    void theDatesRow_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        // These functions run in theDatesRow, after this data function has returned, so whatever a
        // lambda needs must be captured by value.
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QList<DatePiece>>("expected");
        // The separator "· " is part of the text of every piece that follows the issue date, so
        // the expected strings have to include it.
        const DatePiece issuedOn{QStringLiteral("Émis le 2 mars 2026")};
        const DatePiece due{QStringLiteral("· échéance 17 mars 2026")};

        QTest::newRow("draft") << DocumentKind::invoice << Prepare([](BillingDocument&) {}) << QList<DatePiece>{};
        QTest::newRow("issued invoice") << DocumentKind::invoice << Prepare(issuedInvoice)
                                        << QList<DatePiece>{issuedOn, due};
        // One day before now is enough to be overdue. Only the due piece changes tone; the issue
        // date keeps the default one.
        QTest::newRow("overdue invoice in red") << DocumentKind::invoice << Prepare([](BillingDocument& d) {
            issuedInvoice(d);
            d.setDueDate(day(3, 13));
        }) << QList<DatePiece>{issuedOn, {QStringLiteral("· échéance 13 mars 2026"), Tone::overdue}};
        // The due date is already past on purpose: if the status were ignored, a red piece would
        // appear here.
        QTest::newRow("paid invoice has no due date") << DocumentKind::invoice << Prepare([](BillingDocument& d) {
            issuedInvoice(d);
            d.setDueDate(day(3, 13));
            d.setStatus(DocumentStatus::paid);
        }) << QList<DatePiece>{issuedOn};
        QTest::newRow("credited invoice has no due date") << DocumentKind::invoice << Prepare([](BillingDocument& d) {
            issuedInvoice(d);
            d.setStatus(DocumentStatus::credited);
        }) << QList<DatePiece>{issuedOn};
        // The hour of sending, 18:30, does not show; only the day does, and it comes after the due
        // date.
        QTest::newRow("sent") << DocumentKind::invoice << Prepare([](BillingDocument& d) {
            issuedInvoice(d);
            d.setSentAt(QDateTime(QDate(2026, 3, 3), QTime(18, 30)));
        }) << QList<DatePiece>{issuedOn, due, {QStringLiteral("· envoyé le 3 mars 2026")}};
        // The date of the last reminder is the same for each count, so the count alone picks the
        // wording.
        const auto reminded = [](qint64 count) {
            return Prepare([count](BillingDocument& d) {
                issuedInvoice(d);
                d.setReminderCount(count);
                d.setLastReminderAt(day(3, 12));
            });
        };
        QTest::newRow("one reminder") << DocumentKind::invoice << reminded(1)
                                      << QList<DatePiece>{issuedOn, due, {"· 1 rappel le 12 mars 2026", Tone::accent}};
        QTest::newRow("two reminders") << DocumentKind::invoice << reminded(2)
                                       << QList<DatePiece>{
                                              issuedOn, due, {"· 2 rappels le 12 mars 2026", Tone::accent}};
        // Exactly three reminders replace the count with the words for a formal notice. Four go
        // back to counting, so the rule is "equal to three", not "three or more".
        QTest::newRow("third is the formal notice")
            << DocumentKind::invoice << reminded(3)
            << QList<DatePiece>{issuedOn, due, {"· mise en demeure le 12 mars 2026", Tone::accent}};
        QTest::newRow("four reminders") << DocumentKind::invoice << reminded(4)
                                        << QList<DatePiece>{
                                               issuedOn, due, {"· 4 rappels le 12 mars 2026", Tone::accent}};
        // No date of last reminder is set here, and the count of 2 is not enough to produce a
        // piece.
        QTest::newRow("a count without a date shows nothing")
            << DocumentKind::invoice << Prepare([](BillingDocument& d) {
                   issuedInvoice(d);
                   d.setReminderCount(2);
               })
            << QList<DatePiece>{issuedOn, due};
        // A quote has a validity date where an invoice has a due date. It is 1 April for both
        // statuses below, so a difference in the result comes from the status.
        const auto quote = [](DocumentStatus status) {
            return Prepare([status](BillingDocument& d) {
                d.setNumber(QStringLiteral("D2026-0001"));
                d.setIssueDate(day(3, 2));
                d.setValidUntil(day(4, 1));
                d.setStatus(status);
            });
        };
        QTest::newRow("pending quote") << DocumentKind::quote << quote(DocumentStatus::issued)
                                       << QList<DatePiece>{
                                              issuedOn, {QStringLiteral("· valable jusqu’au 1 avr. 2026")}};
        QTest::newRow("accepted quote") << DocumentKind::quote << quote(DocumentStatus::accepted)
                                        << QList<DatePiece>{issuedOn};
        // issuedInvoice does not look at the kind, so this credit note really holds a due date of
        // 17 March. The kind keeps it out of the row, not a missing value.
        QTest::newRow("a due date on a credit note is not shown")
            << DocumentKind::credit << Prepare(issuedInvoice) << QList<DatePiece>{issuedOn};
    }

    void theDatesRow()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(Prepare, prepare);
        QFETCH(QList<DatePiece>, expected);
        BillingDocument document(kind);
        prepare(document);
        // Lists compare element by element, so the order of the pieces and their tones count as
        // much as their texts.
        QCOMPARE(DocumentEditorTexts::datesRow(document, now), expected);
    }

    void relatedNotices()
    {
        BillingDocument credit(DocumentKind::credit);
        credit.setRelatedNumber(QStringLiteral("F2026-0007"));
        QCOMPARE(DocumentEditorTexts::relatedNotices(credit),
            QList<Notice>(
                {{QStringLiteral("Crédite la facture F2026-0007"), QStringLiteral("link"), Tone::secondary}}));
        // The date is optional: it only adds "du 2 mars 2026" to the sentence, which is complete
        // without it.
        credit.setRelatedDate(day(3, 2));
        QCOMPARE(DocumentEditorTexts::relatedNotices(credit).first().text,
            QStringLiteral("Crédite la facture F2026-0007 du 2 mars 2026"));

        BillingDocument invoice(DocumentKind::invoice);
        QVERIFY(DocumentEditorTexts::relatedNotices(invoice).isEmpty());
        invoice.setRelatedNumber(QStringLiteral("D2026-0003"));
        invoice.setRelatedDate(day(3, 1));
        // One cent is already more than the total of this invoice without lines, yet the plain
        // wording is expected, because the invoice has no number and is still a draft.
        invoice.setCreditedCents(1);
        QCOMPARE(DocumentEditorTexts::relatedNotices(invoice),
            QList<Notice>({{QStringLiteral("Issue du devis D2026-0003"), QStringLiteral("link"), Tone::secondary},
                {QStringLiteral("Créditée à hauteur de ") + Money::format(1),
                    QStringLiteral("arrow.uturn.backward.circle"), Tone::accent}}));
        // The related date stays set, which shows that a date without a number gives no notice.
        invoice.setRelatedNumber(std::nullopt);
        invoice.setCreditedCents(0);
        QVERIFY(DocumentEditorTexts::relatedNotices(invoice).isEmpty());
    }

    void anInvoiceCreditedBeyondItsTotal_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<qint64>("credited");
        QTest::addColumn<QString>("excess"); // empty: none shown
        // The limit itself is not an excess: 54450 cents credited on a total of 54450 leaves
        // nothing to report, while 54451 leaves 0,01 €.
        QTest::newRow("credited whole") << true << qint64(54450) << QString();
        QTest::newRow("one cent beyond") << true << qint64(54451) << QStringLiteral("0,01\u00A0€ crédités en trop");
        QTest::newRow("credited twice") << true << qint64(108900) << QStringLiteral("544,50\u00A0€ crédités en trop");
        QTest::newRow("a draft says nothing of it") << false << qint64(108900) << QString();
    }

    // The invoice's page and its row in the billing list say by how much an invoice is credited beyond its total.
    void anInvoiceCreditedBeyondItsTotal()
    {
        QFETCH(bool, numbered);
        QFETCH(qint64, credited);
        QFETCH(QString, excess);
        BillingDocument invoice(DocumentKind::invoice);
        // One unit at 450,00 € plus 21 % VAT (94,50 €) makes 544,50 €, the 54450 cents on which
        // the table's amounts are based. Changing this line means changing the table and the text
        // below.
        DocumentLine line;
        line.quantity = 1;
        line.unitCents = 45000;
        line.vatRate = 21;
        invoice.setLines({line});
        if (numbered)
            issuedInvoice(invoice);
        invoice.setCreditedCents(credited);

        const Notice plain{QStringLiteral("Créditée à hauteur de ") + Money::format(credited),
            QStringLiteral("arrow.uturn.backward.circle"), Tone::accent};
        // Built for every row but compared only where an excess is expected. The same excess text
        // must appear within this sentence and alone in the list row.
        const Notice beyond{QStringLiteral("Créditée à hauteur de ") + Money::format(credited)
                + QStringLiteral(" pour un total de 544,50\u00A0€ : ") + excess + u'.',
            QStringLiteral("exclamationmark.triangle.fill"), Tone::overdue};
        QCOMPARE(DocumentEditorTexts::relatedNotices(invoice), QList<Notice>{excess.isEmpty() ? plain : beyond});
        const DocumentRowContent row = DocumentRowContent::of(invoice, now);
        QCOMPARE(row.excess, excess);
        // The spoken form must mention the excess exactly when the row shows one, in both
        // directions.
        QCOMPARE(row.spoken().contains(QStringLiteral("crédités en trop")), !excess.isEmpty());
    }

    // Notice and button follow different rules. The notice needs a Belgian VAT number and a kind
    // other than quote, numbered or not; the button also appears for a French buyer, but not on
    // the draft.
    void thePeppolNotice_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QString>("vatNumber");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("button");
        QTest::newRow("Belgian invoice") << DocumentKind::invoice << "BE0123456749" << true << true << true;
        QTest::newRow("lower-case country letters") << DocumentKind::invoice << "be0123456749" << true << true << true;
        QTest::newRow("draft credit note") << DocumentKind::credit << "Be 0123.456.749" << false << true << false;
        QTest::newRow("quote") << DocumentKind::quote << "BE0123456749" << true << false << false;
        QTest::newRow("no VAT number") << DocumentKind::invoice << "" << true << false << false;
        QTest::newRow("French buyer: button, no notice")
            << DocumentKind::invoice << "FR40303265045" << true << false << true;
    }

    void thePeppolNotice()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QString, vatNumber);
        QFETCH(bool, numbered);
        QFETCH(bool, notice);
        QFETCH(bool, button);
        BillingDocument document(kind);
        document.setBuyer(buyerWithVat(vatNumber));
        // Number and status go together, so an unnumbered row stays a draft in both respects.
        if (numbered) {
            document.setNumber(QStringLiteral("X-1"));
            document.setStatus(DocumentStatus::issued);
        }
        const auto shown = DocumentEditorTexts::peppolNotice(document);
        QCOMPARE(shown.has_value(), notice);
        if (shown) {
            // Only the beginning and the end of the sentence are fixed here; the words between
            // them can change without failing the test.
            QVERIFY(shown->text.startsWith(QStringLiteral("Client assujetti belge : depuis le 1er janvier 2026")));
            QVERIFY(shown->text.endsWith(QStringLiteral("exportez le fichier « Peppol (UBL) » et transmettez-le via "
                                                        "votre plateforme Peppol.")));
            QCOMPARE(shown->symbol, QStringLiteral("info.circle.fill"));
        }
        const auto row = DocumentActions::actions(
            DocumentActions::State::of(document, now, false, false, false), DocumentActions::Available::all());
        const bool hasButton = std::any_of(
            row.begin(), row.end(), [](const auto& action) { return action.item == DocumentActions::Item::peppol; });
        QCOMPARE(hasButton, button);
    }

    void theValidationDialog_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Ends without punctuation because each kind closes the sentence in its own way: a full
        // stop, or for an invoice the clause on credit notes.
        const QString start = QStringLiteral(
            "Le document reçoit son numéro définitif, daté d’aujourd’hui. Il ne pourra plus être modifié ni supprimé");
        // Expected only when the document is not local. It begins with a line break, so it always
        // forms a line of its own after the closed sentence.
        const QString server
            = QStringLiteral("\nUne connexion internet est nécessaire (numéro attribué par le serveur).");
        const QString invoiceEnd = QStringLiteral(" : une correction se fera par note de crédit.");
        QTest::newRow("invoice, account")
            << DocumentKind::invoice << false << "Valider cette facture ?" << start + invoiceEnd + server;
        QTest::newRow("invoice, local") << DocumentKind::invoice << true << "Valider cette facture ?"
                                        << start + invoiceEnd;
        QTest::newRow("quote, account") << DocumentKind::quote << false << "Valider ce devis ?" << start + "." + server;
        QTest::newRow("credit note, local")
            << DocumentKind::credit << true << "Valider cette note de crédit ?" << start + ".";
    }

    void theValidationDialog()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(bool, local);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QCOMPARE(DocumentEditorTexts::validateTitle(kind), title);
        QCOMPARE(DocumentEditorTexts::validateMessage(kind, local), message);
    }

    void theHeader()
    {
        BillingDocument document(DocumentKind::credit);
        QCOMPARE(DocumentEditorTexts::numberText(document), QStringLiteral("BROUILLON"));
        QCOMPARE(DocumentEditorTexts::title(DocumentKind::credit), QStringLiteral("Note de crédit"));
        // Only the number is set, not the status, and that is enough to replace the draft label.
        document.setNumber(QStringLiteral("NC2026-0001"));
        QCOMPARE(DocumentEditorTexts::numberText(document), QStringLiteral("NC2026-0001"));
    }
};

// Runs the slots without a GUI application. The moc file is included after it because the class
// with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDocumentEditorTexts)
#include "tst_DocumentEditorTexts.moc"

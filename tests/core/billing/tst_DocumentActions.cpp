/*
 * Checks the row of buttons offered for a billing document: which ones appear, in what order,
 * under what label, and whether each is busy or disabled. A table of named cases pairs a State and
 * a set of Available hooks with the expected row written as one text, and row() turns the real
 * list into the same form, so one comparison covers labels, order and marks together. The builders
 * draft(), issued() and with() let a case state just what differs from a plain document. A second
 * test covers what that text leaves out: the destructive and primary flags, help texts, a symbol
 * and the list of outcomes.
 */
#include "billing/DocumentActions.h"

#include <QTest>

using DocumentActions::Available;
using DocumentActions::State;

namespace {

// The row as one text: labels in order, a disabled button marked "(off)", a busy one "(…)".
QString row(const QList<DocumentActions::Action>& actions)
{
    // The busy mark is added before the off mark, so a button that is both reads "Valider la
    // facture (…) (off)". Expected texts in the table must keep that order.
    QStringList parts;
    for (const DocumentActions::Action& action : actions) {
        QString part = action.label;
        if (action.busy)
            part += QStringLiteral(" (…)");
        if (!action.enabled)
            part += QStringLiteral(" (off)");
        parts.append(part);
    }
    return parts.join(QStringLiteral(" | "));
}

// Sets nothing but the kind, so the draft cases rest on State's own defaults; a changed default
// there changes what these rows test.
State draft(DocumentKind kind)
{
    State state;
    state.kind = kind;
    return state;
}

// Sets numbered as well as the status. Cases that later replace the status through with()
// therefore still describe a numbered document.
State issued(DocumentKind kind, DocumentStatus status = DocumentStatus::issued)
{
    State state;
    state.kind = kind;
    state.status = status;
    state.numbered = true;
    return state;
}

// Works on its own copy, so the invoice and quote states shared by many rows below stay unchanged.
// The callback must take State by reference: one taking it by value would compile and its change
// would be lost.
template <typename Change> State with(State state, Change change)
{
    change(state);
    return state;
}

} // namespace

class TestDocumentActions : public QObject {
    Q_OBJECT

private slots:
    void theRowFollowsTheDocument_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Available>("available");
        QTest::addColumn<QString>("expected");
        const Available all = Available::all();
        // Comparing the rows for all and none shows which buttons need a hook. Supprimer, Valider,
        // Note de crédit, Résultat and Convertir en facture remain without one.
        const Available none;
        using Kind = DocumentKind;
        using Status = DocumentStatus;

        QTest::newRow("invoice draft") << draft(Kind::invoice) << all << "Aperçu PDF | Supprimer | Valider la facture";
        QTest::newRow("quote draft") << draft(Kind::quote) << all << "Aperçu PDF | Supprimer | Valider le devis";
        QTest::newRow("credit note draft") << draft(Kind::credit) << all << "Aperçu PDF | Supprimer | Valider la note";
        QTest::newRow("draft without hooks") << draft(Kind::invoice) << none << "Supprimer | Valider la facture";
        // While validation runs, Supprimer leaves the row, and the validate button keeps its place
        // but is busy and disabled.
        QTest::newRow("draft being validated") << with(draft(Kind::invoice), [](State& s) { s.validating = true; })
                                               << all << "Aperçu PDF | Valider la facture (…) (off)";
        // A VAT number and a sending date have no effect before numbering: neither the Peppol nor
        // the Renvoyer button may appear.
        QTest::newRow("draft with a buyer VAT number and a sending date") << with(draft(Kind::invoice), [](State& s) {
            s.buyerHasVatNumber = true;
            s.sent = true;
        }) << all << "Aperçu PDF | Supprimer | Valider la facture";

        // The shared base has a buyer VAT number, which brings the Peppol button. The case without
        // that number starts from issued() instead.
        const State invoice = with(issued(Kind::invoice), [](State& s) { s.buyerHasVatNumber = true; });
        QTest::newRow("issued invoice") << invoice << all << "PDF | Envoyer | Peppol (UBL) | Note de crédit";
        QTest::newRow("issued invoice without hooks") << invoice << none << "Note de crédit";
        QTest::newRow("invoice without buyer VAT number")
            << issued(Kind::invoice) << all << "PDF | Envoyer | Note de crédit";
        // The reminder comes straight after PDF, and reminderCount picks its label: 0 gives
        // Rappel, 1 gives Second rappel, 2 and 5 both give Mise en demeure.
        QTest::newRow("overdue, no reminder yet") << with(invoice, [](State& s) { s.overdue = true; }) << all
                                                  << "PDF | Rappel | Envoyer | Peppol (UBL) | Note de crédit";
        QTest::newRow("overdue after one reminder, sent") << with(invoice, [](State& s) {
            s.overdue = true;
            s.reminderCount = 1;
            s.sent = true;
        }) << all << "PDF | Second rappel | Renvoyer | Peppol (UBL) | Note de crédit";
        QTest::newRow("overdue after two reminders") << with(invoice, [](State& s) {
            s.overdue = true;
            s.reminderCount = 2;
        }) << all << "PDF | Mise en demeure | Envoyer | Peppol (UBL) | Note de crédit";
        // The hooks are given by position, so reordering Available's members would change this
        // case without a compile error. With just the second one set, the reminder and Envoyer
        // stay while PDF and Peppol go.
        QTest::newRow("overdue after five reminders, mail hook only") << with(invoice, [](State& s) {
            s.overdue = true;
            s.reminderCount = 5;
        }) << Available{false, true, false, false} << "Mise en demeure | Envoyer | Note de crédit";
        // Preparing a mail blocks the send button alone; the reminder stays enabled beside it.
        QTest::newRow("mail being prepared") << with(invoice, [](State& s) {
            s.overdue = true;
            s.preparingMail = true;
        }) << all << "PDF | Rappel | Envoyer (…) (off) | Peppol (UBL) | Note de crédit";
        // The credited status removes Note de crédit, whereas the paid status in the next case
        // keeps it.
        QTest::newRow("credited invoice") << with(invoice, [](State& s) { s.status = DocumentStatus::credited; }) << all
                                          << "PDF | Envoyer | Peppol (UBL)";
        QTest::newRow("paid, partly credited invoice") << with(invoice, [](State& s) { s.status = Status::paid; })
                                                       << all << "PDF | Envoyer | Peppol (UBL) | Note de crédit";
        QTest::newRow("invoice in the local mode") << with(invoice, [](State& s) { s.local = true; }) << all
                                                   << "PDF | Envoyer | Peppol (UBL) | Note de crédit";

        QTest::newRow("issued credit note") << with(issued(Kind::credit), [](State& s) {
            s.buyerHasVatNumber = true;
            s.reminderCount = 2;
        }) << all << "PDF | Envoyer | Peppol (UBL)";
        QTest::newRow("refunded credit note without VAT number")
            << issued(Kind::credit, Status::paid) << all << "PDF | Envoyer";

        // The VAT number is set here too, yet the expected rows have no Peppol button: for a quote
        // the number makes no difference.
        const State quote = with(issued(Kind::quote), [](State& s) { s.buyerHasVatNumber = true; });
        QTest::newRow("issued quote") << quote << all
                                      << "PDF | Envoyer | Lien client | Résultat | Convertir en facture";
        // Local mode drops Lien client from a quote, while the same flag leaves the invoice row
        // above unchanged.
        QTest::newRow("issued quote in the local mode") << with(quote, [](State& s) { s.local = true; }) << all
                                                        << "PDF | Envoyer | Résultat | Convertir en facture";
        // An answer does not close a quote: accepted and refused keep Résultat and Convertir en
        // facture, and invoiced leaves just PDF and the send button.
        QTest::newRow("accepted quote") << with(quote, [](State& s) { s.status = Status::accepted; }) << all
                                        << "PDF | Envoyer | Lien client | Résultat | Convertir en facture";
        QTest::newRow("refused quote, sent") << with(quote, [](State& s) {
            s.status = Status::refused;
            s.sent = true;
        }) << all << "PDF | Renvoyer | Lien client | Résultat | Convertir en facture";
        QTest::newRow("invoiced quote") << with(quote, [](State& s) { s.status = Status::invoiced; }) << all
                                        << "PDF | Envoyer";
        QTest::newRow("issued quote without hooks") << quote << none << "Résultat | Convertir en facture";
    }

    void theRowFollowsTheDocument()
    {
        QFETCH(State, state);
        QFETCH(Available, available);
        QFETCH(QString, expected);
        QCOMPARE(row(DocumentActions::actions(state, available)), expected);
    }

    void stylesAndHelpTexts()
    {
        const auto draftRow = DocumentActions::actions(draft(DocumentKind::invoice), Available::all());
        // QCOMPARE leaves the function when it fails, so a shorter row stops here before the
        // indexing below.
        QCOMPARE(draftRow.size(), 3);
        QVERIFY(draftRow[1].destructive);
        QVERIFY(draftRow[2].primary);
        QVERIFY(!draftRow[0].primary);

        State quote = issued(DocumentKind::quote);
        quote.buyerHasVatNumber = true;
        const auto quoteRow = DocumentActions::actions(quote, Available::all());
        // Index 2 is Lien client and index 4 Convertir en facture, as in the "issued quote" case;
        // a button added earlier in the row shifts both.
        QCOMPARE(quoteRow[2].help, QStringLiteral("Page où votre client consulte et accepte le devis en ligne"));
        QVERIFY(quoteRow[4].primary);
        QCOMPARE(quoteRow[4].symbol, QStringLiteral("arrow.right.doc.on.clipboard"));

        State invoice = issued(DocumentKind::invoice);
        invoice.buyerHasVatNumber = true;
        const auto invoiceRow = DocumentActions::actions(invoice, Available::all());
        // Index 2 is the Peppol button only because the VAT number is set; without it, Note de
        // crédit would sit there.
        QCOMPARE(invoiceRow[2].help,
            QStringLiteral("Facture électronique au format Peppol BIS 3.0, à transmettre via "
                           "votre plateforme Peppol"));

        QStringList outcomes;
        for (const auto& outcome : DocumentActions::outcomes())
            outcomes.append(outcome.label);
        QCOMPARE(outcomes, QStringList({"Accepté", "Refusé", "En attente"}));
        // En attente carries the issued status: waiting for an answer is the plain issued state,
        // not a status of its own.
        QCOMPARE(DocumentActions::outcomes().last().status, DocumentStatus::issued);
    }
};

QTEST_GUILESS_MAIN(TestDocumentActions)
#include "tst_DocumentActions.moc"

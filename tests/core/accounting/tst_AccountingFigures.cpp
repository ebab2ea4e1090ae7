/*
 * Checks the figures and French texts shown for an accounting period, an expense and the open
 * invoices. Most figure tests fill a fresh FiguresFixture, compute a summary from its context or
 * from the expenses created, and compare it with amounts worked out by hand in cents. The text
 * tests pass counts, dates or single expenses straight to the functions that word them. Amounts
 * inside texts are compared through Money::format, so these tests fix the sign and value of an
 * amount but not the way it's written.
 */
#include "../billing/FiguresFixture.h"

#include "accounting/AccountingOverview.h"
#include "accounting/AccountingTexts.h"
#include "accounting/ExpenseCreation.h"
#include "accounting/ExpenseRowContent.h"
#include "accounting/ExpenseSummary.h"
#include "accounting/ReceivablesSummary.h"
#include "billing/PeriodFigures.h"
#include "model/DocumentTotals.h"
#include "platform/Money.h"

#include <QTest>

#include <functional>

using Fill = std::function<void(FiguresFixture&)>;

namespace {

using F = FiguresFixture;
using Kind = AccountingPeriod::Kind;

// The quarter used by the period tests: 1 January 2026 is its first day, and 1 April already
// belongs to the next one.
const AccountingPeriod firstQuarter{Kind::quarter, F::at(2026, 1, 1)};

// The expense is created through the fixture, so figures read later from f.context include it even
// when the caller drops the result. It gets no receipt, which is why the overview tests count it
// as missing one. Net and VAT are set independently and both stay positive for a credit note; only
// the flag makes them count negatively.
std::shared_ptr<Expense> purchase(F& f, const QDateTime& date, qint64 netCents, qint64 vatCents, bool isCredit = false,
    double deductiblePercent = 100)
{
    auto expense = f.expense(date, QStringLiteral("Bosch"));
    expense->setNetCents(netCents);
    expense->setVatCents(vatCents);
    expense->setIsCredit(isCredit);
    expense->setDeductiblePercent(deductiblePercent);
    return expense;
}

// Keeps the order of the rows, so a comparison checks both which grids are shown and their
// sequence.
QStringList codes(const QList<VatGrids::Row>& rows)
{
    QStringList shown;
    for (const auto& row : rows)
        shown.append(row.code);
    return shown;
}

} // namespace

class TestAccountingFigures : public QObject {
    Q_OBJECT

private slots:
    // The overview of the first quarter of 2026 over a small store.
    void overview_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<qint64>("sales");
        QTest::addColumn<qint64>("purchases");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("missingReceipts");
        QTest::addColumn<qint64>("drafts");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("vatCard");

        const QString owed = QStringLiteral("TVA à payer (grille 71)");
        const QString recovered = QStringLiteral("TVA à récupérer (grille 72)");
        // The values are written as 0LL and wrapped in Fill because a test column accepts only its
        // exact type: qint64 is a long long, and a bare lambda would not be a Fill. A balance of
        // zero keeps the "to pay" title of grid 71.
        QTest::newRow("empty period") << Fill([](F&) {}) << 0LL << 0LL << 0LL << 0LL << 0LL << QStringList() << owed;
        // Franchise turnover counts as sales but brings no VAT and no grid row, so the list of
        // rows stays empty although 100,00 was sold.
        QTest::newRow("franchise only") << Fill([](F& f) {
            f.sale(DocumentKind::invoice, F::at(2026, 2, 3), 10000, QString(), QString(), VatMode::franchise);
        }) << 10000LL << 0LL << 0LL << 0LL
                                        << 0LL << QStringList() << owed;
        // 1 000,00 € at 21 % less a credit note of 100,00 €: sales 900,00 €, VAT due 210,00 − 21,00.
        QTest::newRow("credit note") << Fill([](F& f) {
            f.sale(DocumentKind::invoice, F::at(2026, 2, 3), 100000, QString(), QString(), VatMode::standard);
            f.sale(DocumentKind::credit, F::at(2026, 3, 31, 23, 59), 10000, QString(), QString(), VatMode::standard);
        }) << 90000LL << 0LL << 18900LL
                                     << 0LL << 0LL << QStringList{"03", "49", "54", "64"} << owed;
        // The period's start belongs to it, its exclusive end to the next quarter.
        QTest::newRow("expense on the period's end") << Fill([](F& f) {
            purchase(f, F::at(2026, 4, 1), 50000, 10500);
            purchase(f, F::at(2026, 1, 1), 2000, 420);
        }) << 0LL << 2000LL << -420LL << 1LL << 0LL << QStringList{"82", "59"}
                                                     << recovered;
        // An invoice without a number is a draft and is counted whatever its date, here 2024. The
        // quote without a number lies inside the quarter but isn't counted, and neither adds to
        // the sales.
        QTest::newRow("draft invoice of another year, draft quote") << Fill([](F& f) {
            f.document(DocumentKind::invoice, QString(), F::at(2024, 6, 1), {F::line(5000)});
            f.document(DocumentKind::quote, QString(), F::at(2026, 2, 1), {F::line(5000)});
        }) << 0LL << 0LL << 0LL << 0LL << 1LL << QStringList() << owed;
        // The credit note lowers the purchases to 58786 - 1000 = 57786. Its VAT of 210 is 0 %
        // deductible, so there is nothing to pay back: the balance stays at -12345 and no grid for
        // it appears. Both expenses lack a receipt.
        QTest::newRow("balance of -12 345") << Fill([](F& f) {
            purchase(f, F::at(2026, 2, 10), 58786, 12345);
            purchase(f, F::at(2026, 2, 11), 1000, 210, true, 0);
        }) << 0LL << 57786LL << -12345LL << 2LL
                                            << 0LL << QStringList{"82", "85", "59"} << recovered;
    }
    void overview()
    {
        QFETCH(Fill, fill);
        // Each data row gets its own store, so nothing from an earlier row can enter the figures.
        F f;
        fill(f);
        const AccountingOverview figures = AccountingOverview::of(firstQuarter, *f.context);
        QTEST(figures.salesCents, "sales");
        QTEST(figures.purchasesCents, "purchases");
        QCOMPARE(figures.resultCents, figures.salesCents - figures.purchasesCents);
        QTEST(figures.vatBalanceCents, "balance");
        QTEST(figures.missingReceipts, "missingReceipts");
        QTEST(figures.drafts, "drafts");
        QTEST(codes(figures.shownRows()), "rows");
        QTEST(figures.vatCardTitle(), "vatCard");
        // The card shows the amount without its sign; its title says whether it's to be paid or
        // recovered.
        QCOMPARE(figures.shownBalanceCents(), std::abs(figures.vatBalanceCents));
        QCOMPARE(figures.deadline, F::at(2026, 4, 20));
    }

    void balanceOfMinus12345()
    {
        F f;
        purchase(f, F::at(2026, 2, 10), 58786, 12345);
        const AccountingOverview figures = AccountingOverview::of(firstQuarter, *f.context);
        QCOMPARE(figures.vatCardTitle(), QStringLiteral("TVA à récupérer (grille 72)"));
        QCOMPARE(Money::format(figures.shownBalanceCents()), Money::format(12345));
        QCOMPARE(figures.balanceCode(), QStringLiteral("72"));
        QCOMPARE(figures.balanceLabel(), QStringLiteral("Sommes dues par l\u2019État"));
        // Due and deductible taxes are kept apart and both are positive, so the balance is 0 -
        // 12345.
        QCOMPARE(figures.dueTaxesCents(), 0);
        QCOMPARE(figures.deductibleTaxesCents(), 12345);

        // The next quarter holds no documents in this store, which gives a balance of zero and so
        // code 71.
        const AccountingOverview empty = AccountingOverview::of(firstQuarter.shifted(1), *f.context);
        QCOMPARE(empty.balanceCode(), QStringLiteral("71"));
        QCOMPARE(empty.balanceLabel(), QStringLiteral("Taxe due à l\u2019État"));
    }

    // The sales read off the grids are the documents' net totals, whatever their VAT mode and rates.
    void salesAgreeWithDocumentTotals()
    {
        F f;
        // Mixes the default rate with 6, 12, 0 and 5.5 %, the last of which is not a usual Belgian
        // rate, and includes a negative line. A rate without a grid of its own must still reach
        // the sales. The lines add up to 18192.
        f.document(DocumentKind::invoice, QStringLiteral("F1"), F::at(2026, 1, 5),
            {F::line(12345), F::line(999, 6), F::line(-250, 12), F::line(777, 0), F::line(4321, 5.5)});
        f.sale(DocumentKind::invoice, F::at(2026, 1, 6), 30000, QStringLiteral("DE123456789"), QString(),
            VatMode::reverseCharge);
        f.sale(DocumentKind::invoice, F::at(2026, 1, 7), 20000, QString(), QString(), VatMode::exportSale);
        f.sale(DocumentKind::invoice, F::at(2026, 1, 8), 15000, QString(), QString(), VatMode::franchise);
        f.document(DocumentKind::credit, QStringLiteral("NC1"), F::at(2026, 1, 9), {F::line(3333), F::line(111, 6)});
        // The expected sum goes over the documents themselves and not over the grids, so both ways
        // have to agree: 18192 + 30000 + 20000 + 15000 - 3444 = 79748. Credit note totals are
        // positive and are subtracted here.
        qint64 expected = 0;
        for (const auto& document : PeriodFigures::documents(firstQuarter, *f.context)) {
            const qint64 net = DocumentTotals(document->lines(), document->vatMode()).netCents;
            expected += document->kind() == DocumentKind::credit ? -net : net;
        }
        QCOMPARE(AccountingOverview::of(firstQuarter, *f.context).salesCents, expected);
    }

    void pluralTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("receipts");
        QTest::addColumn<QString>("drafts");
        // Zero is singular for "pièce" but plural for "dépenses" and "brouillons", so the texts
        // don't share one plural rule. The row for 0 is there to hold that difference.
        QTest::newRow("0") << 0LL << "0 pièce"
                           << "0 dépenses"
                           << "0 brouillons non validés";
        QTest::newRow("1") << 1LL << "1 pièce"
                           << "1 dépense"
                           << "1 brouillon non validé";
        QTest::newRow("2") << 2LL << "2 pièces"
                           << "2 dépenses"
                           << "2 brouillons non validés";
        QTest::newRow("3") << 3LL << "3 pièces"
                           << "3 dépenses"
                           << "3 brouillons non validés";
    }
    void pluralTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, receipts);
        QFETCH(QString, drafts);
        QTEST(AccountingTexts::pieces(count), "pieces");
        // The data table holds only the part that changes with the number; the rest of the
        // sentence is the same for each count.
        QCOMPARE(AccountingTexts::missingReceipts(count),
            receipts + QStringLiteral(" sans justificatif : ajoutez la facture du fournisseur (onglet Dépenses)."));
        QCOMPARE(AccountingTexts::drafts(count), drafts + QStringLiteral(" : ils ne comptent pas dans la TVA."));
    }

    void otherTexts()
    {
        QCOMPARE(AccountingTexts::deadline(F::at(2026, 4, 20)),
            QStringLiteral(
                "Date limite habituelle de la déclaration TVA de la période : 20 avr. 2026 (à confirmer avec "
                "votre comptable)."));
        // The apostrophes in these texts are the typographic U+2019, written as an escape because
        // it's easily mistaken for the plain one.
        QCOMPARE(AccountingTexts::franchise(123456),
            QStringLiteral("Chiffre d\u2019affaires en franchise : ") + Money::format(123456)
                + QStringLiteral(" (hors déclaration périodique)."));
        QCOMPARE(
            AccountingTexts::annualListingTitle(2025), QStringLiteral("Listing annuel des clients assujettis 2025"));
        QCOMPARE(
            AccountingTexts::intraCommunityTitle(firstQuarter), QStringLiteral("Relevé intracommunautaire — T1 2026"));
    }

    // A received credit note counts negatively, and each expense's deductible VAT is rounded before the sum.
    void expenseSummary()
    {
        F f;
        const auto credit = purchase(f, F::at(2026, 2, 1), 10000, 2100, true);
        const auto halfDeductible = purchase(f, F::at(2026, 2, 2), 100, 1, false, 50);
        const auto other = purchase(f, F::at(2026, 2, 3), 100, 1, false, 50);
        // Half of 1 cent rounds up to 1 cent for each expense, so two of them give 2. Adding first
        // and rounding afterwards would give 1.
        QCOMPARE(ExpenseSummary::of({halfDeductible, other}).deductibleVatCents, 2);
        const ExpenseSummary all = ExpenseSummary::of({credit, halfDeductible, other});
        // The credit note counts as a piece but negatively in the amounts: -10000 + 100 + 100 =
        // -9800 net and -2100 + 1 + 1 = -2098 deductible VAT.
        QCOMPARE(all, (ExpenseSummary{3, -9800, -2098}));
        QCOMPARE(all.text(),
            QStringLiteral("3 pièces · ") + Money::format(-9800) + QStringLiteral(" HTVA · TVA déductible ")
                + Money::format(-2098));
        // A default summary has to be usable as the text for an empty list, with zeros instead of
        // blanks.
        QCOMPARE(ExpenseSummary().text(),
            QStringLiteral("0 pièce · ") + Money::format(0) + QStringLiteral(" HTVA · TVA déductible ")
                + Money::format(0));
    }

    void expenseRow_data()
    {
        QTest::addColumn<bool>("credit");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("plain") << false << "Bosch"
                               << "goods"
                               << "F-12"
                               << "Injecteurs"
                               << "Bosch"
                               << "Marchandises · F-12 · Injecteurs";
        // An empty supplier gets a placeholder title, and empty texts leave no separator behind in
        // the detail.
        QTest::newRow("no supplier, no texts") << false << ""
                                               << "investment"
                                               << ""
                                               << ""
                                               << "Fournisseur ?"
                                               << "Investissement";
        // An unknown category is shown as "Services / frais" and not by its stored name. The
        // credit note prefix goes before the supplier placeholder.
        QTest::newRow("credit note, unknown category") << true << ""
                                                       << "carburant"
                                                       << ""
                                                       << "Retour"
                                                       << "Note de crédit · Fournisseur ?"
                                                       << "Services / frais · Retour";
    }
    void expenseRow()
    {
        QFETCH(bool, credit);
        QFETCH(QString, supplier);
        QFETCH(QString, category);
        QFETCH(QString, reference);
        QFETCH(QString, details);
        auto expense = F::madeExpense(F::at(2026, 3, 7, 15), supplier, 10000, category);
        expense->setIsCredit(credit);
        expense->setReference(reference);
        expense->setDetails(details);
        expense->setVatCents(2100);
        // Ties payment to the kind of expense, so the rows cover both badges without a column of
        // their own: the plain expenses are paid, the credit note is not.
        expense->setPaid(!credit);
        const ExpenseRowContent row = ExpenseRowContent::of(*expense);
        QTEST(row.title, "title");
        QTEST(row.detail, "detail");
        QCOMPARE(row.day, QStringLiteral("7"));
        QCOMPARE(row.month, QStringLiteral("MARS 26"));
        QCOMPARE(row.receiptBadge, QStringLiteral("SANS JUSTIFICATIF"));
        // The gross is 10000 + 2100, negative for a credit note although the stored amounts are
        // positive.
        QCOMPARE(row.gross, Money::format(credit ? -12100 : 12100));
        QCOMPARE(row.deductibleVat, QStringLiteral("TVA déd. ") + Money::format(credit ? -2100 : 2100));
        QCOMPARE(row.paymentBadge, credit ? QStringLiteral("À PAYER") : QStringLiteral("PAYÉ"));
    }

    // Receivables at 14 March 2026, 10:00.
    void receivables()
    {
        F f;
        const QDateTime now = F::at(2026, 3, 14, 10);
        // Adds an invoice of 100,00 net, 121,00 with VAT, whose number is "F-" plus the company.
        // The buyer is read, changed and set back so that only the name differs. The result is
        // returned so that a case can add a payment, reminders or a status.
        const auto invoice = [&f](const QString& company, const QString& name, std::optional<QDateTime> due,
                                 DocumentKind kind = DocumentKind::invoice, bool numbered = true) {
            auto document = f.document(kind, numbered ? QStringLiteral("F-") + company : QString(), F::at(2026, 1, 2),
                {F::line(10000)}, VatMode::standard, QString(), company);
            PartyInfo buyer = document->buyerInfo();
            buyer.name = name;
            document->setBuyer(buyer);
            document->setDueDate(due);
            return document;
        };
        // Lateness goes by calendar days and not by hours: due at 18:00 today is on time, while
        // 23:59 yesterday is one day late although only some ten hours have passed.
        invoice(QStringLiteral("Today"), QString(), F::at(2026, 3, 14, 18));
        invoice(QStringLiteral("Yesterday"), QString(), F::at(2026, 3, 13, 23, 59))->setReminderCount(2);
        // From 12 February to 14 March 2026 is 16 + 14 = 30 days, the last day of the first late
        // group; the invoice due a day earlier falls into the next one.
        invoice(QStringLiteral("Thirty"), QString(), F::at(2026, 2, 12));
        invoice(QStringLiteral("ThirtyOne"), QString(), F::at(2026, 2, 11));
        // Without company, name or due date: the client becomes "Client", the date a dash, and the
        // invoice counts as not yet due.
        invoice(QString(), QString(), std::nullopt);
        invoice(QStringLiteral("Partly"), QStringLiteral("Jean"), F::at(2026, 4, 1))->setPaidCents(2100);
        // None of the five from here on may appear in the result: a quote, a credit note, an
        // invoice without a number, one paid in full and one marked as credited.
        invoice(QStringLiteral("Quote"), QString(), F::at(2026, 1, 1), DocumentKind::quote);
        invoice(QStringLiteral("Credit"), QString(), F::at(2026, 1, 1), DocumentKind::credit);
        invoice(QStringLiteral("Draft"), QString(), F::at(2026, 1, 1), DocumentKind::invoice, false);
        invoice(QStringLiteral("Paid"), QString(), F::at(2026, 1, 1))->setPaidCents(12100);
        invoice(QStringLiteral("Credited"), QString(), F::at(2026, 1, 1))->setStatus(DocumentStatus::credited);

        const ReceivablesSummary summary = ReceivablesSummary::of(PeriodFigures::receivables(*f.context, now));
        QStringList clients;
        QStringList lateness;
        for (const auto& row : summary.rows) {
            clients.append(row.client);
            lateness.append(row.lateness);
        }
        // The most overdue comes first. The invoice without a due date stands between the one due
        // today and the one due on 1 April, and "Partly" shows its company although it also has a
        // buyer name.
        QCOMPARE(clients, (QStringList{"ThirtyOne", "Thirty", "Yesterday", "Today", "Client", "Partly"}));
        QCOMPARE(lateness,
            (QStringList{"31 J DE RETARD", "30 J DE RETARD", "1 J DE RETARD", "À L\u2019HEURE", "À L\u2019HEURE",
                "À L\u2019HEURE"}));
        // Five invoices owe 12100 and the partly paid one 12100 - 2100 = 10000. The three groups
        // below cover the total exactly: 34200 + 24200 + 12100 = 70500.
        QCOMPARE(summary.totalCents, 5 * 12100 + 10000);
        QCOMPARE(summary.notYetDueCents, 2 * 12100 + 10000);
        QCOMPARE(summary.lateUpTo30Cents, 2 * 12100);
        QCOMPARE(summary.lateOver30Cents, 12100);
        QCOMPARE(summary.rows.at(2).detail, QStringLiteral("F-Yesterday · échéance 13 mars 2026 · 2 rappel(s)"));
        QVERIFY(summary.rows.at(2).late);
        QCOMPARE(summary.rows.at(3).detail, QStringLiteral("F-Today · échéance 14 mars 2026"));
        QVERIFY(!summary.rows.at(3).late);
        // The number is just "F-" because the company it's built from is empty.
        QCOMPARE(summary.rows.at(4).detail, QStringLiteral("F- · échéance —"));
        QCOMPARE(summary.rows.at(5).amount, Money::format(10000));

        // An empty list gives the same summary as a default one, with zero totals and no rows.
        const ReceivablesSummary none = ReceivablesSummary::of({});
        QCOMPARE(none, ReceivablesSummary());
    }

    void supplierOfFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("supplier");
        QTest::newRow("extension") << "/tmp/Bosch.pdf"
                                   << "Bosch";
        // Only the last extension goes; the earlier dots belong to the name.
        QTest::newRow("several dots") << "/tmp/Facture.2026.03.pdf"
                                      << "Facture.2026.03";
        QTest::newRow("none") << "/tmp/Garage Dupré"
                              << "Garage Dupré";
        // The only dot is the first character. Cutting there would leave no supplier at all, so
        // the name is kept whole.
        QTest::newRow("hidden file") << "/tmp/.facture"
                                     << ".facture";
    }
    void supplierOfFile()
    {
        QFETCH(QString, path);
        QTEST(ExpenseCreation::supplierOf(path), "supplier");
    }
};

QTEST_GUILESS_MAIN(TestAccountingFigures)
#include "tst_AccountingFigures.moc"

/*
 * Checks how documents and expenses are summed into the VAT grids, how the filled grids are listed
 * as labelled rows, and which deadline a period gets. The slots ending in _data fill a table, and
 * Qt Test then runs the slot of the same name once per row of it. Expected grids are built by
 * naming the fields that should be filled, and the comparison covers the whole structure, so an
 * amount landing in a wrong grid fails the row too. Amounts are whole cents throughout, so results
 * are compared exactly.
 */
#include "FiguresFixture.h"

#include "billing/PeriodFigures.h"

#include <QTest>

using Documents = QList<std::shared_ptr<BillingDocument>>;
using Expenses = QList<std::shared_ptr<Expense>>;

namespace {

// Number and date are fixed because the rows differ in kind, lines and mode. PeriodFigures::grids
// is passed no period, so picking the documents of a period plays no part in these cases.
std::shared_ptr<BillingDocument> sale(
    DocumentKind kind, const QList<DocumentLine>& lines, VatMode mode = VatMode::standard)
{
    return FiguresFixture::made(kind, QStringLiteral("F-1"), FiguresFixture::at(2026, 3, 10), lines, mode);
}

// The VAT is given outright in cents instead of being worked out from a rate, so a row can pair
// any net with any VAT, as the carburant purchase does with 40000 net and 0 VAT. Left at their
// defaults, the last two arguments make an ordinary, fully deductible purchase.
std::shared_ptr<Expense> purchase(
    const QString& category, qint64 netCents, qint64 vatCents, double deductiblePercent = 100, bool isCredit = false)
{
    auto expense
        = FiguresFixture::madeExpense(FiguresFixture::at(2026, 3, 10), QStringLiteral("Bosch"), netCents, category);
    expense->setVatCents(vatCents);
    expense->setDeductiblePercent(deductiblePercent);
    expense->setIsCredit(isCredit);
    return expense;
}

// Starts from default grids and lets the caller fill in what it expects. Fields left alone keep
// their default, so a row also states which grids must stay empty.
VatGrids with(const std::function<void(VatGrids&)>& set)
{
    VatGrids grids;
    set(grids);
    return grids;
}

} // namespace

class TestVatGrids : public QObject {
    Q_OBJECT

private slots:
    void grids_data()
    {
        using F = FiguresFixture;
        // The column names and types must match the QFETCH calls in grids(), or the lookup fails
        // when the test runs.
        QTest::addColumn<Documents>("documents");
        QTest::addColumn<Expenses>("expenses");
        QTest::addColumn<VatGrids>("expected");

        QTest::newRow("nothing") << Documents() << Expenses() << VatGrids();
        // The bases go to separate grids by rate, while the VAT is added up in one: 100000 at 21 %
        // gives 21000 and 20000 at 6 % gives 1200, together 22200 in grid 54.
        QTest::newRow("21 % and 6 %") << Documents{sale(DocumentKind::invoice, {F::line(100000), F::line(20000, 6)})}
                                      << Expenses() << with([](VatGrids& g) {
                                             g.grid03Cents = 100000;
                                             g.grid01Cents = 20000;
                                             g.grid54Cents = 22200;
                                         });
        QTest::newRow("12 %") << Documents{sale(DocumentKind::invoice, {F::line(5000, 12)})} << Expenses()
                              << with([](VatGrids& g) {
                                     g.grid02Cents = 5000;
                                     g.grid54Cents = 600;
                                 });
        // A rate without a grid of its own falls into grid 00 with the 0 % lines: 3000 + 10000 =
        // 13000. Its VAT is still due, so 20.5 % of 10000 puts 2050 in grid 54.
        QTest::newRow("0 % and 20.5 %") << Documents{sale(
            DocumentKind::invoice, {F::line(3000, 0), F::line(10000, 20.5)})}
                                        << Expenses() << with([](VatGrids& g) {
                                               g.grid00Cents = 13000;
                                               g.grid54Cents = 2050;
                                           });
        // Each document's groups are rounded on their own: 7 cents at 21 % give 1 cent twice, never 3 cents
        // on the summed 14 cents; five lines of 3 cents give 3 cents, not five rounded lines.
        QTest::newRow("VAT as each document's groups give it")
            << Documents{sale(DocumentKind::invoice, {F::line(7)}), sale(DocumentKind::invoice, {F::line(7)}),
                   sale(DocumentKind::invoice, {F::line(3), F::line(3), F::line(3), F::line(3), F::line(3)})}
            << Expenses() << with([](VatGrids& g) {
                   g.grid03Cents = 29;
                   g.grid54Cents = 5;
               });
        // The line carries the default 21 % rate, yet no VAT is expected: the mode decides the
        // grid before the rate does. The same holds for the export and franchise rows below.
        QTest::newRow("reverse charge") << Documents{sale(
            DocumentKind::invoice, {F::line(50000)}, VatMode::reverseCharge)}
                                        << Expenses() << with([](VatGrids& g) { g.grid44Cents = 50000; });
        QTest::newRow("export") << Documents{sale(DocumentKind::invoice, {F::line(40000)}, VatMode::exportSale)}
                                << Expenses() << with([](VatGrids& g) { g.grid47Cents = 40000; });
        QTest::newRow("franchise") << Documents{sale(DocumentKind::invoice, {F::line(30000)}, VatMode::franchise)}
                                   << Expenses() << with([](VatGrids& g) { g.franchiseTurnoverCents = 30000; });
        // A credit note leaves the sales grids untouched instead of lowering them. Its bases go to
        // grid 49 whatever their rate, 10000 + 1000 = 11000, and its VAT to grid 64, 2100 + 60 =
        // 2160. Both are positive amounts.
        QTest::newRow("issued credit note") << Documents{sale(DocumentKind::credit, {F::line(10000), F::line(1000, 6)})}
                                            << Expenses() << with([](VatGrids& g) {
                                                   g.grid49Cents = 11000;
                                                   g.grid64Cents = 2160;
                                               });
        // Here the kind wins over the mode: the base is in grid 49, not in 44 and not subtracted
        // from it, and there is no VAT for grid 64.
        QTest::newRow("reverse-charge credit note")
            << Documents{sale(DocumentKind::credit, {F::line(10000)}, VatMode::reverseCharge)} << Expenses()
            << with([](VatGrids& g) { g.grid49Cents = 10000; });
        // The raw setters put in texts that the enums cannot express. The document is shared by
        // pointer, so it must be changed before the row is run, not necessarily before it is
        // listed.
        auto unknown = sale(DocumentKind::invoice, {F::line(10000)});
        unknown->setKindRaw(QStringLiteral("proforma"));
        unknown->setVatModeRaw(QStringLiteral("intracom"));
        QTest::newRow("unknown kind and mode read as a standard invoice")
            << Documents{unknown} << Expenses() << with([](VatGrids& g) {
                   g.grid03Cents = 10000;
                   g.grid54Cents = 2100;
               });
        // A category other than goods or investment counts as services, so carburant joins grid
        // 82: 20000 + 40000 = 60000. The VAT of all four is added in grid 59: 2100 + 4200 + 6300 +
        // 0 = 12600.
        QTest::newRow("purchases by category")
            << Documents()
            << Expenses{purchase("goods", 10000, 2100), purchase("services", 20000, 4200),
                   purchase("investment", 30000, 6300), purchase("carburant", 40000, 0)}
            << with([](VatGrids& g) {
                   g.grid81Cents = 10000;
                   g.grid82Cents = 60000;
                   g.grid83Cents = 30000;
                   g.grid59Cents = 12600;
               });
        // The percentage cuts the VAT but not the base: 50 % of 2100 is 1050, while the full 10000
        // is kept. The credit note goes to grids 85 and 63 whatever its category, and takes
        // nothing off grids 81 or 59.
        QTest::newRow("half deductible purchase and received credit note")
            << Documents() << Expenses{purchase("services", 10000, 2100, 50), purchase("goods", 10000, 2100, 50, true)}
            << with([](VatGrids& g) {
                   g.grid82Cents = 10000;
                   g.grid59Cents = 1050;
                   g.grid85Cents = 10000;
                   g.grid63Cents = 1050;
               });
        // A negative purchase is not turned into a credit note: the flag decides that, not the
        // sign. It lowers grids 81 and 59 and leaves 85 and 63 empty.
        QTest::newRow("amounts taken with their sign")
            << Documents() << Expenses{purchase("goods", -5000, -1050)} << with([](VatGrids& g) {
                   g.grid81Cents = -5000;
                   g.grid59Cents = -1050;
               });
    }

    void grids()
    {
        QFETCH(Documents, documents);
        QFETCH(Expenses, expenses);
        QFETCH(VatGrids, expected);
        QCOMPARE(PeriodFigures::grids(documents, expenses), expected);
    }

    void rows()
    {
        VatGrids grids;
        qint64 next = 1;
        // Gives the sixteen fields the distinct values 1 to 16 in the order listed here, so a row
        // reading the wrong field shows up as a wrong number. A change in this order changes the
        // numbers expected below.
        for (qint64* field : {&grids.grid01Cents, &grids.grid02Cents, &grids.grid03Cents, &grids.grid00Cents,
                 &grids.grid44Cents, &grids.grid47Cents, &grids.grid49Cents, &grids.grid54Cents, &grids.grid64Cents,
                 &grids.franchiseTurnoverCents, &grids.grid81Cents, &grids.grid82Cents, &grids.grid83Cents,
                 &grids.grid85Cents, &grids.grid59Cents, &grids.grid63Cents})
            *field = next++;
        // The order is part of what is checked: bases first, then the VAT amounts as 54, 63, 59,
        // 64. The value 10 is absent because the franchise turnover has no row.
        const QList<VatGrids::Row> expected{
            {"00", "Opérations soumises à un régime particulier / taux 0 %", 4},
            {"01", "Opérations à 6 % (base)", 1},
            {"02", "Opérations à 12 % (base)", 2},
            {"03", "Opérations à 21 % (base)", 3},
            {"44", "Services intracommunautaires — autoliquidation (base)", 5},
            {"47", "Autres opérations exemptées — exportations (base)", 6},
            {"49", "Notes de crédit émises (base)", 7},
            {"81", "Achats de marchandises, matières premières (base)", 11},
            {"82", "Achats de services et biens divers (base)", 12},
            {"83", "Achats de biens d\u2019investissement (base)", 13},
            {"85", "Notes de crédit reçues (base)", 14},
            {"54", "TVA due sur les opérations des grilles 01, 02 et 03", 8},
            {"63", "TVA à reverser mentionnée sur les notes de crédit reçues", 16},
            {"59", "TVA déductible", 15},
            {"64", "TVA à récupérer mentionnée sur les notes de crédit émises", 9},
        };
        QCOMPARE(grids.rows(), expected);
        // Empty grids still list their rows, with zero amounts.
        for (const VatGrids::Row& row : VatGrids().rows())
            QCOMPARE(row.amountCents, 0);
    }

    void deadline_data()
    {
        QTest::addColumn<AccountingPeriod>("period");
        QTest::addColumn<QDate>("deadline");
        using Kind = AccountingPeriod::Kind;

        // The deadline is the 20th of the month after the period ends. The period is given by its
        // kind and first day, so the end has to be worked out: one month on for March, three for a
        // quarter, twelve for a year. December, the fourth quarter and the year must also carry
        // into 2027.
        QTest::newRow("March") << AccountingPeriod{Kind::month, QDate(2026, 3, 1).startOfDay()} << QDate(2026, 4, 20);
        QTest::newRow("December") << AccountingPeriod{Kind::month, QDate(2026, 12, 1).startOfDay()}
                                  << QDate(2027, 1, 20);
        QTest::newRow("first quarter") << AccountingPeriod{Kind::quarter, QDate(2026, 1, 1).startOfDay()}
                                       << QDate(2026, 4, 20);
        QTest::newRow("fourth quarter") << AccountingPeriod{Kind::quarter, QDate(2026, 10, 1).startOfDay()}
                                        << QDate(2027, 1, 20);
        QTest::newRow("year") << AccountingPeriod{Kind::year, QDate(2026, 1, 1).startOfDay()} << QDate(2027, 1, 20);
    }

    void deadline()
    {
        QFETCH(AccountingPeriod, period);
        QFETCH(QDate, deadline);
        // The deadline is a moment, not just a date, and must be the very start of that day.
        QCOMPARE(PeriodFigures::vatDeadline(period), deadline.startOfDay());
    }
};

QTEST_GUILESS_MAIN(TestVatGrids)
#include "tst_VatGrids.moc"

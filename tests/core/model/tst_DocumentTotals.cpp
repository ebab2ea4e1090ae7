/*
 * Checks how the lines of a document add up to a net total and to VAT groups, one per rate. The
 * lines come from a small builder, the totals are computed when DocumentTotals is constructed, and
 * the tests compare its net, its breakdown and its VAT sum. Groups are written as rate, base in
 * cents and VAT in cents.
 */
#include "model/DocumentTotals.h"

#include <QTest>

namespace {

DocumentLine line(qint64 unitCents, double quantity, double rate, double discount = 0)
{
    DocumentLine l;
    l.unitCents = unitCents;
    l.quantity = quantity;
    l.vatRate = rate;
    l.discountPercent = discount;
    return l;
}

QList<DocumentLine> workedExample()
{
    // The nets are 9998, 10800 (12000 less 10 %) and 750, together 21548 cents; the first two
    // share the 21 % rate.
    return {line(4999, 2, 21), line(12000, 1, 21, 10), line(250, 3, 6)};
}

} // namespace

class TestDocumentTotals : public QObject {
    Q_OBJECT

private slots:
    void workedExampleStandard()
    {
        const DocumentTotals totals(workedExample(), VatMode::standard);
        QCOMPARE(totals.netCents, 21548);
        // VAT is computed on the base of a group, not line by line: 21 % of 20798 is 4367.58,
        // rounded to 4368, and 6 % of 750 is 45.
        QCOMPARE(totals.breakdown, (QList<VatBreakdown>{{21, 20798, 4368}, {6, 750, 45}}));
        QCOMPARE(totals.vatCents(), 4413);
        QCOMPARE(totals.netCents + totals.vatCents(), 25961);
    }

    void otherModesGiveOneZeroGroup_data()
    {
        QTest::addColumn<VatMode>("mode");
        QTest::newRow("franchise") << VatMode::franchise;
        QTest::newRow("reverseCharge") << VatMode::reverseCharge;
        QTest::newRow("export") << VatMode::exportSale;
    }

    void otherModesGiveOneZeroGroup()
    {
        QFETCH(VatMode, mode);
        const DocumentTotals totals(workedExample(), mode);
        QCOMPARE(totals.netCents, 21548);
        // Outside the standard mode the rates of the lines are ignored and the full net falls into
        // a single group at 0 %.
        QCOMPARE(totals.breakdown, (QList<VatBreakdown>{{0, 21548, 0}}));
        QCOMPARE(totals.vatCents(), 0);
    }

    void emptyLinesUnderEveryMode()
    {
        for (VatMode mode : allCases<VatMode>()) {
            const DocumentTotals totals({}, mode);
            QCOMPARE(totals.netCents, 0);
            // Without lines there is no group at all, not even the zero group of the other modes.
            QVERIFY(totals.breakdown.isEmpty());
            QCOMPARE(totals.vatCents(), 0);
        }
    }

    void groupsAndRounding_data()
    {
        QTest::addColumn<QList<DocumentLine>>("lines");
        QTest::addColumn<QList<VatBreakdown>>("breakdown");
        QTest::newRow("rates in descending order, 0 % last")
            << QList<DocumentLine>{line(100, 1, 6), line(100, 1, 21), line(100, 1, 0), line(100, 1, 12)}
            << QList<VatBreakdown>{{21, 100, 21}, {12, 100, 12}, {6, 100, 6}, {0, 100, 0}};
        QTest::newRow("262.5 rounds away from zero")
            << QList<DocumentLine>{line(1250, 1, 21)} << QList<VatBreakdown>{{21, 1250, 263}};
        QTest::newRow("-262.5 rounds away from zero")
            << QList<DocumentLine>{line(-1250, 1, 21)} << QList<VatBreakdown>{{21, -1250, -263}};
        // Each line of half a cent becomes 1 cent first, so the base is 2; summing first would
        // give 1. The VAT of 0.42 cent rounds to 0.
        QTest::newRow("lines rounded before the sum")
            << QList<DocumentLine>{line(1, 0.5, 21), line(1, 0.5, 21)} << QList<VatBreakdown>{{21, 2, 0}};
        QTest::newRow("credit-note line")
            << QList<DocumentLine>{line(10000, -1, 21)} << QList<VatBreakdown>{{21, -10000, -2100}};
        // Rates are grouped by their exact value, without tolerance, and the higher one still
        // comes first.
        QTest::newRow("nearly equal rates stay apart") << QList<DocumentLine>{line(100, 1, 21), line(100, 1, 21.000001)}
                                                       << QList<VatBreakdown>{{21.000001, 100, 21}, {21, 100, 21}};
    }

    void groupsAndRounding()
    {
        QFETCH(QList<DocumentLine>, lines);
        QFETCH(QList<VatBreakdown>, breakdown);
        const DocumentTotals totals(lines, VatMode::standard);
        QCOMPARE(totals.breakdown, breakdown);
        // Grouping must neither lose nor double an amount: the bases add up to the net in all
        // rows.
        qint64 base = 0;
        for (const VatBreakdown& group : totals.breakdown)
            base += group.baseCents;
        QCOMPARE(base, totals.netCents);
    }

    void reverseChargeIgnoresLineRates()
    {
        const DocumentTotals totals({line(1000, 1, 21), line(1000, 1, 6)}, VatMode::reverseCharge);
        QCOMPARE(totals.breakdown, (QList<VatBreakdown>{{0, 2000, 0}}));
    }
};

QTEST_GUILESS_MAIN(TestDocumentTotals)
#include "tst_DocumentTotals.moc"

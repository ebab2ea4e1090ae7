/*
 * Checks how euro amounts become whole cents on an expense and how the VAT follows from them. A
 * typed text passes through NumericEntry into an optional number, which setNet or setVat rounds to
 * cents or refuses by returning false. Setting the net or the rate recomputes the VAT from the
 * stored net cents, while setting the VAT leaves the net alone.
 */
#include "accounting/ExpenseAmounts.h"
#include "model/Expense.h"
#include "platform/NumericEntry.h"

#include <QTest>

#include <limits>
#include <optional>

namespace {

// A typed text read as a plain decimal number, with its binary fraction: nothing for an empty field.
std::optional<double> typed(const QString& text)
{
    const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text);
    // Callers pass the result straight on, and setNet takes nullopt as an amount of zero, not as a
    // refusal.
    if (reading.kind == NumericEntry::DecimalReading::Kind::number)
        return reading.number;
    return std::nullopt;
}

} // namespace

class TestExpenseAmounts : public QObject {
    Q_OBJECT

private slots:
    // The net amount typed at a rate: its cents, and the VAT computed from those cents.
    void netAmountGivesItsVat_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("netCents");
        QTest::addColumn<qint64>("vatCents");

        QTest::newRow("10,50 at 21 %: 220.5 rounds away from zero") << 21.0 << "10,50" << qint64(1050) << qint64(221);
        QTest::newRow("2,50 at 21 %: 52.5 rounds up") << 21.0 << "2,50" << qint64(250) << qint64(53);
        // In binary, 1.015 * 100 comes out just below 101.5, so rounding that product directly
        // would give 101; the text must still give 102. The VAT then starts from the rounded
        // cents: 102 * 21 / 100 = 21.42, so 21.
        QTest::newRow("1,015 is a half cent: away from zero") << 21.0 << "1,015" << qint64(102) << qint64(21);
        QTest::newRow("1.015 with a point reads the same") << 21.0 << "1.015" << qint64(102) << qint64(21);
        QTest::newRow("1,005 is a half cent too") << 21.0 << "1,005" << qint64(101) << qint64(21);
        QTest::newRow("3 cents at 6 %") << 6.0 << "0,03" << qint64(3) << qint64(0);
        QTest::newRow("empty field") << 21.0 << "" << qint64(0) << qint64(0);
        QTest::newRow("rate 0 %") << 0.0 << "250" << qint64(25000) << qint64(0);
        // 9999 * 12 / 100 = 1199.88, which rounds to 1200.
        QTest::newRow("12 %") << 12.0 << "99,99" << qint64(9999) << qint64(1200);
        QTest::newRow("a large amount") << 21.0 << "1000000" << qint64(100000000) << qint64(21000000);
    }

    void netAmountGivesItsVat()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QFETCH(qint64, netCents);
        QFETCH(qint64, vatCents);

        Expense expense;
        expense.setVatRate(rate);
        // Values no row expects, so that the rows expecting 0 fail if setNet leaves either field
        // unwritten.
        expense.setNetCents(777);
        expense.setVatCents(555);
        QVERIFY(ExpenseAmounts::setNet(expense, typed(text)));
        QCOMPARE(expense.netCents(), netCents);
        QCOMPARE(expense.vatCents(), vatCents);
        QCOMPARE(expense.grossCents(), netCents + vatCents);
    }

    // A typed VAT stays until the net amount or the rate changes; each of those recomputes it from the net cents.
    void typedVatStaysUntilNetOrRateChanges()
    {
        Expense expense;
        // No rate is set first: the 21 checked below is the one a new expense carries.
        QVERIFY(ExpenseAmounts::setNet(expense, 10.5));
        QVERIFY(ExpenseAmounts::setVat(expense, typed(QStringLiteral("2,00"))));
        QCOMPARE(expense.netCents(), qint64(1050));
        QCOMPARE(expense.vatCents(), qint64(200));
        QCOMPARE(expense.vatRate(), 21.0);

        // 2000 cents at 21 % give 420, replacing the typed 200.
        QVERIFY(ExpenseAmounts::setNet(expense, 20.0));
        QCOMPARE(expense.vatCents(), qint64(420));

        QVERIFY(ExpenseAmounts::setVat(expense, 1.0));
        // The rate alone is enough to drop the typed 100: 2000 * 6 / 100 = 120.
        ExpenseAmounts::setRate(expense, 6);
        QCOMPARE(expense.vatRate(), 6.0);
        QCOMPARE(expense.vatCents(), qint64(120));

        ExpenseAmounts::setRate(expense, 0);
        QCOMPARE(expense.vatCents(), qint64(0));

        QVERIFY(ExpenseAmounts::setVat(expense, std::nullopt));
        QCOMPARE(expense.vatCents(), qint64(0));
        QCOMPARE(expense.netCents(), qint64(2000));
    }

    // Beyond 2^53 cents (or not finite) an amount is refused and the record keeps what it held.
    void amountsBeyondExactCentsAreRefused_data()
    {
        QTest::addColumn<double>("euros");
        // 2^53 is 9007199254740992 and this amount is 9007199254741000 cents, 8 beyond it.
        QTest::newRow("just past 2^53 cents") << 90071992547410.0;
        // 1e19 cents do not fit a qint64, and converting such a double is undefined behaviour, so
        // the range has to be checked before the conversion.
        QTest::newRow("past 2^63 cents") << 1e17;
        QTest::newRow("negative past 2^53") << -1e15;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        // NaN compares false with any limit, so a plain "greater than" test would let it through.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void amountsBeyondExactCentsAreRefused()
    {
        QFETCH(double, euros);
        Expense expense;
        expense.setNetCents(1050);
        expense.setVatCents(221);
        QVERIFY(!ExpenseAmounts::setNet(expense, euros));
        QVERIFY(!ExpenseAmounts::setVat(expense, euros));
        QCOMPARE(expense.netCents(), qint64(1050));
        QCOMPARE(expense.vatCents(), qint64(221));
    }

    // The pickers show no option for a stored value that is none of theirs.
    void optionsOfTheStoredValues()
    {
        QCOMPARE(ExpenseAmounts::optionIndex(ExpenseAmounts::rates(), 21), std::optional<int>(0));
        QCOMPARE(ExpenseAmounts::optionIndex(ExpenseAmounts::rates(), 0), std::optional<int>(3));
        // A value between options gives nullopt, not the nearest option.
        QCOMPARE(ExpenseAmounts::optionIndex(ExpenseAmounts::rates(), 5.5), std::nullopt);
        QCOMPARE(ExpenseAmounts::optionIndex(ExpenseAmounts::deductibleShares(), 35), std::optional<int>(2));
        QCOMPARE(ExpenseAmounts::optionIndex(ExpenseAmounts::deductibleShares(), 75), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestExpenseAmounts)
#include "tst_ExpenseAmounts.moc"

/*
 * Checks how a whole number of cents is written as euros and how a percentage is written as a
 * rate. Amounts stay integers throughout, so their rows reach both ends of the 64-bit range, while
 * rates are doubles that get rounded. The default locale is set to en_US first, yet Belgian French
 * texts are expected.
 */
#include "platform/Money.h"

#include <QLocale>
#include <QTest>

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The user's own locale must not matter.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void format_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << qint64(123456) << "1\u202F234,56\u00A0€";
        QTest::newRow("five cents") << qint64(5) << "0,05\u00A0€";
        QTest::newRow("zero") << qint64(0) << "0,00\u00A0€";
        // Integer division of -1 by 100 gives 0, which has no sign, so the minus must come from
        // the cents and not from the euro part.
        QTest::newRow("minus one cent") << qint64(-1) << "-0,01\u00A0€";
        QTest::newRow("negative thousands") << qint64(-123456789) << "-1\u202F234\u202F567,89\u00A0€";
        QTest::newRow("whole euros") << qint64(10000) << "100,00\u00A0€";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                                 << "92\u202F233\u202F720\u202F368\u202F547\u202F758,07\u00A0€";
        // The magnitude of this number does not fit in a qint64, so negating it before formatting
        // would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << "-92\u202F233\u202F720\u202F368\u202F547\u202F758,08\u00A0€";
    }

    void format()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(Money::format(cents), text);
    }

    void rate_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("21") << 21.0 << "21 %";
        QTest::newRow("5.5") << 5.5 << "5,5 %";
        QTest::newRow("6.0") << 6.0 << "6 %";
        QTest::newRow("0") << 0.0 << "0 %";
        QTest::newRow("100") << 100.0 << "100 %";
        QTest::newRow("12.25 ties to even") << 12.25 << "12,2 %";
        // The double nearest to 12.35 is slightly below it and would give 12,3 if rounded as it
        // stands.
        QTest::newRow("12.35 ties to even") << 12.35 << "12,4 %"; // the decimal value is rounded, not its binary form
        QTest::newRow("thousands grouped") << 1234.5 << "1\u202F234,5 %";
    }

    void rate()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(Money::rate(percent), text);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_Money.moc"

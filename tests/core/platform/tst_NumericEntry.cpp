/*
 * Checks how numbers are read from typed text and written back as text with a decimal comma. The
 * readDecimal and readAmount tests expect a kind along with a value, and the value is zero for
 * each kind but number. The readWholeNumber and centsOf tests expect an optional that is empty
 * when there is no usable number. Rounding is not uniform: the conversions to cents and amountText
 * round a half away from zero, while decimalText rounds it to the even digit.
 */
#include "platform/NumericEntry.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <optional>

using Kind = NumericEntry::DecimalReading::Kind;

class TestNumericEntry : public QObject {
    Q_OBJECT

private slots:
    // The expected texts use a comma for decimals, so code that leans on the default locale would
    // fail under en_US.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        // The kinds travel through the table as integers and are cast back to the enum for the
        // comparison.
        const int empty = int(Kind::empty), number = int(Kind::number), negative = int(Kind::negative),
                  beyond = int(Kind::beyondLimit), unreadable = int(Kind::unreadable);
        QTest::newRow("nothing") << "" << empty << 0.0;
        QTest::newRow("comma") << "12,50" << number << 12.5;
        QTest::newRow("point") << "12.50" << number << 12.5;
        QTest::newRow("space in thousands") << "1 234,56" << number << 1234.56;
        QTest::newRow("narrow space in thousands") << "1\u202F234,56" << number << 1234.56;
        // When both marks occur, the last one is the decimal mark and the other groups thousands,
        // so the same rule reads 1.234,56 and 1,234.5.
        QTest::newRow("point groups, comma decimal") << "1.234,56" << number << 1234.56;
        QTest::newRow("comma groups, point decimal") << "1,234.5" << number << 1234.5;
        // A mark that stands alone is the decimal mark even before three digits: this is a little
        // over one, not one thousand two hundred and thirty-four.
        QTest::newRow("point alone, three decimals") << "1.234" << number << 1.234;
        QTest::newRow("three decimals kept") << "0,333" << number << 0.333;
        QTest::newRow("letters only") << "abc" << empty << 0.0;
        QTest::newRow("trailing letters") << "12abc" << number << 12.0;
        QTest::newRow("minus") << "-5" << negative << 0.0;
        QTest::newRow("currency sign dropped") << "€ 12" << number << 12.0;
        // Letters are dropped before the number is read, so the e is no exponent and the digits 1
        // and 5 join to 15.
        QTest::newRow("exponent letter dropped") << "1e5" << number << 15.0;
        QTest::newRow("leading separator") << ",5" << number << 0.5;
        QTest::newRow("trailing separator") << "5," << number << 5.0;
        QTest::newRow("limit itself") << "1000000" << number << 1'000'000.0;
        // The limit is inclusive: 1000000 itself is read, and the smallest step of a cent above it
        // is refused.
        QTest::newRow("a hundredth over the limit") << "1000000,01" << beyond << 0.0;
        QTest::newRow("eight digits") << "10000000" << beyond << 0.0;
        QTest::newRow("too large for a double") << QString(400, u'9') << beyond << 0.0;
        // Overflow and underflow part ways: 400 nines are beyond the limit, whereas a value too
        // small for a double is still a number, namely zero.
        QTest::newRow("too small for a double") << "0," + QString(400, u'0') + "1" << number << 0.0;
        QTest::newRow("lone point") << "." << unreadable << 0.0;
        QTest::newRow("two points") << "1..2" << unreadable << 0.0;
        // Several points group thousands only if a comma follows as the decimal mark. Without one
        // the text is unreadable, not 251.
        QTest::newRow("points alone as groups") << "2.5.1" << unreadable << 0.0;
        QTest::newRow("group of two") << "1.23,5" << unreadable << 0.0;
        // Digits of other scripts, fractions and superscripts are not dropped as letters are.
        // Dropping this one would silently turn the entry into 1.
        QTest::newRow("arabic-indic digit") << "1\u0663" << unreadable << 0.0;
        QTest::newRow("vulgar fraction") << "1\u00BD" << unreadable << 0.0;
        QTest::newRow("superscript") << "2\u00B2" << unreadable << 0.0;
        QTest::newRow("digit with a combining mark") << "1\u0303" << unreadable << 0.0;
    }

    void readDecimal()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, number);
        QCOMPARE(NumericEntry::readDecimal(text, 1'000'000), (NumericEntry::DecimalReading{Kind(kind), number}));
    }

    void readAmount_data()
    {
        using Amount = NumericEntry::AmountReading::Kind;
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("cents");
        const int empty = int(Amount::empty), cents = int(Amount::number), negative = int(Amount::negative),
                  beyond = int(Amount::beyondLimit), unreadable = int(Amount::unreadable);
        QTest::newRow("nothing") << "" << empty << qint64(0);
        QTest::newRow("letters only") << "abc" << empty << qint64(0);
        QTest::newRow("comma") << "12,50" << cents << qint64(1250);
        QTest::newRow("point alone") << "12.50" << cents << qint64(1250);
        QTest::newRow("point groups") << "1.234,50" << cents << qint64(123450);
        QTest::newRow("comma groups") << "1,234.50" << cents << qint64(123450);
        QTest::newRow("thousands grouped twice") << "123.456,78" << cents << qint64(12345678);
        QTest::newRow("space groups") << "1 234,50" << cents << qint64(123450);
        QTest::newRow("narrow no-break space groups") << "1\u202F234,50" << cents << qint64(123450);
        QTest::newRow("no-break space groups") << "1\u00A0234,50" << cents << qint64(123450);
        // The comma at the end makes the point a group mark, so this is 1234 euros. Without that
        // comma, as in the next row, the same text is 1.234 euros and gives 123 cents.
        QTest::newRow("groups typed so far") << "1.234," << cents << qint64(123400);
        QTest::newRow("point alone, three decimals") << "1.234" << cents << qint64(123);
        // A half cent is rounded up from the digits as typed: 1,005 gives 101. Passing through a
        // double would give 100, since the nearest one lies just below 1.005.
        QTest::newRow("half cent") << "1,005" << cents << qint64(101);
        QTest::newRow("half cent over ten") << "10,075" << cents << qint64(1008);
        // All the decimals count, but they are rounded once. Rounding to three decimals first
        // would give 1,005 and then 101 instead of 100.
        QTest::newRow("just below the half") << "1,00499999" << cents << qint64(100);
        QTest::newRow("many decimals") << "0,129999999999999999999" << cents << qint64(13);
        // Leading zeros do not count towards the size, so 25 digits are fine here, while thirty
        // significant ones are beyond the limit.
        QTest::newRow("leading zeros") << "0000000000000000000000012" << cents << qint64(1200);
        QTest::newRow("leading separator") << ",5" << cents << qint64(50);
        QTest::newRow("trailing separator") << "5," << cents << qint64(500);
        QTest::newRow("currency and letters dropped") << "€ 12 TVAC" << cents << qint64(1200);
        QTest::newRow("limit itself") << "1000000" << cents << qint64(100000000);
        QTest::newRow("a cent over the limit") << "1000000,01" << beyond << qint64(0);
        QTest::newRow("thirty digits") << "123456789012345678901234567890" << beyond << qint64(0);
        QTest::newRow("minus") << "-12,3" << negative << qint64(0);
        QTest::newRow("minus sign of mathematics") << "\u221212" << negative << qint64(0);
        QTest::newRow("minus alone") << "-" << negative << qint64(0);
        // A minus makes the entry negative wherever it stands, even after the digits or without
        // any.
        QTest::newRow("minus after the digits") << "12-" << negative << qint64(0);
        QTest::newRow("lone point") << "." << unreadable << qint64(0);
        QTest::newRow("points alone as groups") << "1.234.567" << unreadable << qint64(0);
        QTest::newRow("two commas") << "1,234,5" << unreadable << qint64(0);
        QTest::newRow("group of two") << "1.23,5" << unreadable << qint64(0);
        // The first group has one to three digits and the later ones exactly three, so 1234 cannot
        // come before a group mark.
        QTest::newRow("first group of four") << "1234.567,5" << unreadable << qint64(0);
        QTest::newRow("group mark first") << ".234,5" << unreadable << qint64(0);
        QTest::newRow("arabic-indic digit") << "1\u0663" << unreadable << qint64(0);
        QTest::newRow("vulgar fraction") << "1\u00BD" << unreadable << qint64(0);
        // The form is judged before the sign: a text that is both malformed and negative counts as
        // unreadable.
        QTest::newRow("unreadable before negative") << "-1..2" << unreadable << qint64(0);
    }

    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(qint64, cents);
        // The limit is in cents here, so 100'000'000 is the same million euros that readDecimal is
        // given as 1'000'000.
        QCOMPARE(NumericEntry::readAmount(text, 100'000'000),
            (NumericEntry::AmountReading{NumericEntry::AmountReading::Kind(kind), cents}));
    }

    void readAmountWithoutALimitOfItsOwn()
    {
        using Amount = NumericEntry::AmountReading;
        // Called without a limit, the function still has one of its own: 1e12 euros, which is 1e14
        // cents, is read, and one cent more is beyond it.
        QCOMPARE(NumericEntry::readAmount(QStringLiteral("1000000000000")),
            (Amount{Amount::Kind::number, 100'000'000'000'000}));
        QCOMPARE(NumericEntry::readAmount(QStringLiteral("1000000000000,01")).kind, Amount::Kind::beyondLimit);
    }

    // A double is rounded to the cent from the decimal text that gives it back, never from its binary fraction.
    void centsOf_data()
    {
        QTest::addColumn<double>("euros");
        QTest::addColumn<std::optional<qint64>>("cents");
        using C = std::optional<qint64>;
        QTest::newRow("half cent") << 1.005 << C(101);
        QTest::newRow("half cent over ten") << 10.075 << C(1008);
        QTest::newRow("three decimals, odd") << 12.345 << C(1235);
        // This row tells the rounding rules apart: a tie to even would give 444, away from zero it
        // is 445.
        QTest::newRow("three decimals, even") << 4.445 << C(445);
        QTest::newRow("half a cent alone") << 0.005 << C(1);
        QTest::newRow("negative half away from zero") << -0.125 << C(-13);
        QTest::newRow("cents as they are") << 1234.56 << C(123456);
        QTest::newRow("zero") << 0.0 << C(0);
        // In cents this is 9.2e18, just under the qint64 maximum of about 9.22e18. The next row
        // would need 1e19 and has no value.
        QTest::newRow("largest that fits") << 9.2e16 << C(9'200'000'000'000'000'000);
        QTest::newRow("beyond 64 bits") << 1e17 << C();
        QTest::newRow("not a number") << std::nan("") << C();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << C();
    }

    void centsOf()
    {
        QFETCH(double, euros);
        QFETCH(std::optional<qint64>, cents);
        QCOMPARE(NumericEntry::centsOf(euros), cents);
    }

    void amountText_data()
    {
        QTest::addColumn<double>("euros");
        QTest::addColumn<QString>("text");
        QTest::newRow("half cent") << 1.005 << "1,01";
        QTest::newRow("thousands") << 1234.5 << "1\u202F234,50";
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("negative") << -5.0 << "-5,00";
        // Format::euro writes the same 0.125 as 0,12, because it rounds a tie to the even cent.
        // Here the tie goes away from zero, as in centsOf.
        QTest::newRow("tie away from zero") << 0.125 << "0,13";
    }

    void amountText()
    {
        QFETCH(double, euros);
        QFETCH(QString, text);
        QCOMPARE(NumericEntry::amountText(euros), text);
    }

    void readWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("nothing") << "" << std::optional<qint64>();
        QTest::newRow("letters") << "abc" << std::optional<qint64>();
        // Whole numbers have no decimal mark, so a comma is dropped like any other sign: 5,5
        // becomes 55 and not 5 or 6. A minus goes the same way, so -42 gives 42.
        QTest::newRow("comma dropped") << "5,5" << std::optional<qint64>(55);
        QTest::newRow("space dropped") << "12 345" << std::optional<qint64>(12345);
        QTest::newRow("group separator dropped") << "12\u202F345" << std::optional<qint64>(12345);
        QTest::newRow("minus dropped") << "-42" << std::optional<qint64>(42);
        QTest::newRow("first nine digits") << "1234567890" << std::optional<qint64>(123456789);
        QTest::newRow("nine nines") << "999999999" << std::optional<qint64>(999999999);
        // The first nine digits decide. A digit of another script among them leaves no number,
        // while in tenth place it is cut off with the rest and does no harm.
        QTest::newRow("other script among nine") << "12345678\u0663" << std::optional<qint64>();
        QTest::newRow("other script beyond nine") << "123456789\u0663" << std::optional<qint64>(123456789);
        QTest::newRow("fraction") << "\u00BD" << std::optional<qint64>();
    }

    void readWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(NumericEntry::readWholeNumber(text), number);
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 12.5 << "12,5";
        QTest::newRow("whole") << 12.0 << "12";
        // Thousands are not grouped here, unlike in amountText, which writes 1234.5 with a narrow
        // space and two decimals.
        QTest::newRow("no grouping") << 1234.5 << "1234,5";
        QTest::newRow("third") << 1.0 / 3 << "0,33";
        QTest::newRow("three decimals") << 1.234 << "1,23";
        // At most two decimals are kept, and a tie goes to the even digit, so 0.125 gives 0,12
        // where amountText gives 0,13.
        QTest::newRow("tie to even") << 0.125 << "0,12";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -5.0 << "-5";
        QTest::newRow("billion") << 1e9 << "1000000000";
    }

    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumericEntry::decimalText(value), text);
    }

    void wholeNumberText_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << qint64(12345) << true << "12\u202F345";
        QTest::newRow("plain") << qint64(12345) << false << "12345";
        QTest::newRow("grouped thousand") << qint64(1234) << true << "1\u202F234";
        QTest::newRow("grouped small") << qint64(999) << true << "999";
        // The sign must not count as a digit when the groups of three are set from the right.
        QTest::newRow("grouped negative") << qint64(-1234567) << true << "-1\u202F234\u202F567";
        QTest::newRow("plain negative") << qint64(-1234567) << false << "-1234567";
        // This number has 19 digits, more than a double can hold exactly, so going through one
        // would change the last digits.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << false << "9223372036854775807";
    }

    void wholeNumberText()
    {
        QFETCH(qint64, value);
        QFETCH(bool, grouping);
        QFETCH(QString, text);
        QCOMPARE(NumericEntry::wholeNumberText(value, grouping), text);
    }
};

QTEST_GUILESS_MAIN(TestNumericEntry)
#include "tst_NumericEntry.moc"

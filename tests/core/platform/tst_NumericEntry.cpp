#include "platform/NumericEntry.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <optional>

using Kind = NumericEntry::DecimalReading::Kind;

class TestNumericEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        const int empty = int(Kind::empty), number = int(Kind::number), unreadable = int(Kind::unreadable);
        QTest::newRow("nothing") << "" << empty << 0.0;
        QTest::newRow("comma") << "12,50" << number << 12.5;
        QTest::newRow("point") << "12.50" << number << 12.5;
        QTest::newRow("space in thousands") << "1 234,56" << number << 1234.56;
        QTest::newRow("narrow space in thousands") << "1\u202F234,56" << number << 1234.56;
        QTest::newRow("point then comma") << "1.234,56" << unreadable << 0.0;
        QTest::newRow("point as thousands so far") << "1.234" << number << 1.234;
        QTest::newRow("letters only") << "abc" << empty << 0.0;
        QTest::newRow("trailing letters") << "12abc" << number << 12.0;
        QTest::newRow("minus dropped") << "-5" << number << 5.0;
        QTest::newRow("currency sign dropped") << "€ 12" << number << 12.0;
        QTest::newRow("exponent letter dropped") << "1e5" << number << 15.0;
        QTest::newRow("leading separator") << ",5" << number << 0.5;
        QTest::newRow("trailing separator") << "5," << number << 5.0;
        QTest::newRow("lone point") << "." << unreadable << 0.0;
        QTest::newRow("two points") << "1..2" << unreadable << 0.0;
        QTest::newRow("arabic-indic digit") << "1\u0663" << unreadable << 0.0;
        QTest::newRow("vulgar fraction") << "1\u00BD" << unreadable << 0.0;
        QTest::newRow("superscript") << "2\u00B2" << unreadable << 0.0;
        QTest::newRow("digit with a combining mark") << "1\u0303" << unreadable << 0.0;
        QTest::newRow("too large for a double") << QString(400, u'9') << unreadable << 0.0;
    }

    void readDecimal()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, number);
        const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text);
        QCOMPARE(int(reading.kind), kind);
        if (reading.kind == Kind::number)
            QCOMPARE(reading.number, number);
    }

    void readWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("nothing") << "" << std::optional<qint64>();
        QTest::newRow("letters") << "abc" << std::optional<qint64>();
        QTest::newRow("comma dropped") << "5,5" << std::optional<qint64>(55);
        QTest::newRow("space dropped") << "12 345" << std::optional<qint64>(12345);
        QTest::newRow("group separator dropped") << "12\u202F345" << std::optional<qint64>(12345);
        QTest::newRow("minus dropped") << "-42" << std::optional<qint64>(42);
        QTest::newRow("first nine digits") << "1234567890" << std::optional<qint64>(123456789);
        QTest::newRow("nine nines") << "999999999" << std::optional<qint64>(999999999);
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
        QTest::newRow("no grouping") << 1234.5 << "1234,5";
        QTest::newRow("third") << 1.0 / 3 << "0,33";
        QTest::newRow("three decimals") << 1.234 << "1,23";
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
        QTest::newRow("grouped negative") << qint64(-1234567) << true << "-1\u202F234\u202F567";
        QTest::newRow("plain negative") << qint64(-1234567) << false << "-1234567";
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

#include "platform/Format.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <limits>

class TestFormat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The user's own locale must not matter.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void euro_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0,00\u00A0€";
        QTest::newRow("thousands") << 1234.5 << "1\u202F234,50\u00A0€";
        QTest::newRow("millions") << 1234567.891 << "1\u202F234\u202F567,89\u00A0€";
        QTest::newRow("negative") << -5.0 << "-5,00\u00A0€";
        QTest::newRow("negative cents") << -0.01 << "-0,01\u00A0€";
        QTest::newRow("tie to even, down") << 0.125 << "0,12\u00A0€";
        QTest::newRow("tie to even, up") << 0.135 << "0,14\u00A0€";
        QTest::newRow("tie of the written decimal") << 2.675 << "2,68\u00A0€";
        QTest::newRow("just above a tie") << 0.1251 << "0,13\u00A0€";
        QTest::newRow("third decimal") << 19.999 << "20,00\u00A0€";
        QTest::newRow("beyond 64-bit cents")
            << 1e20 << "100\u202F000\u202F000\u202F000\u202F000\u202F000\u202F000,00\u00A0€";
    }

    void euro()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(Format::euro(amount), text);
    }

    void euroOfTheLargestDouble()
    {
        const QString text = Format::euro(std::numeric_limits<double>::max());
        QVERIFY(text.startsWith(u"179\u202F769\u202F313"));
        QVERIFY(text.endsWith(u",00\u00A0€"));
    }

    void date_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("text");
        const QTimeZone brussels("Europe/Brussels");
        const QDateTime winter(QDate(2026, 12, 13), QTime(15, 0), brussels);
        QTest::newRow("date") << winter << false << "13 déc. 2026";
        QTest::newRow("date and time") << winter << true << "13 déc. 2026, 15:00";
        QTest::newRow("summer time") << QDateTime(QDate(2026, 7, 1), QTime(9, 5), brussels) << true
                                     << "1 juil. 2026, 09:05";
        QTest::newRow("short month name")
            << QDateTime(QDate(2027, 5, 3), QTime(0, 0), brussels) << false << "3 mai 2027";
        // Given in UTC, shown in the system's zone: late evening UTC is already the next day in Brussels.
        QTest::newRow("day of the local zone")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc()) << true << "1 janv. 2027, 00:30";
        QTest::newRow("after the spring change")
            << QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc()) << true << "29 mars 2026, 03:30";
        QTest::newRow("invalid") << QDateTime() << true << "";
    }

    void date()
    {
        QFETCH(QDateTime, date);
        QFETCH(bool, time);
        QFETCH(QString, text);
        QCOMPARE(Format::date(date, time), text);
    }

    void dateFollowsTheSystemZone()
    {
        const QDateTime moment(QDate(2026, 12, 13), QTime(14, 0), QTimeZone::utc());
        QCOMPARE(Format::date(moment, true), QStringLiteral("13 déc. 2026, 15:00"));
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        const QString elsewhere = Format::date(moment, true);
        qputenv("TZ", saved);
        QCOMPARE(elsewhere, QStringLiteral("13 déc. 2026, 09:00"));
        QCOMPARE(Format::date(moment, true), QStringLiteral("13 déc. 2026, 15:00"));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_Format.moc"

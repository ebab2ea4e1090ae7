/*
 * Checks the texts in which amounts, dates and file sizes are shown. The euro and date tests go
 * through Format, while aGivenLocale calls LocaleFormat and ByteCount directly, once with a locale
 * and once without. Two pieces of process-wide state matter: initTestCase sets the default locale
 * to en_US, so that a function leaning on it would fail, and the expected times hold only where
 * the system's zone follows Brussels time.
 */
#include "platform/ByteCount.h"
#include "platform/Format.h"
#include "platform/LocaleFormat.h"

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
        // A tie goes to the even cent: 0.125 lies between 12 and 13 cents and gives 0,12, while
        // 0.135 lies between 13 and 14 and gives 0,14.
        QTest::newRow("tie to even, down") << 0.125 << "0,12\u00A0€";
        QTest::newRow("tie to even, up") << 0.135 << "0,14\u00A0€";
        // The double nearest to 2.675 is slightly below it, so rounding the binary value would
        // give 2,67. The expected 2,68 shows that the shortest decimal form is rounded, here as a
        // tie to the even 8.
        QTest::newRow("tie of the written decimal") << 2.675 << "2,68\u00A0€";
        QTest::newRow("just above a tie") << 0.1251 << "0,13\u00A0€";
        QTest::newRow("third decimal") << 19.999 << "20,00\u00A0€";
        // In cents this is 1e22, far above the qint64 maximum of about 9.2e18, so the amount
        // cannot pass through a 64-bit count of cents.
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
        // The largest double has 309 digits before the decimal point, so only the start and the
        // end of the text are checked. It must be written in full, without an exponent or an
        // overflow.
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
        // The moment is built in Brussels time but shown in the system's zone, so 15:00 comes back
        // as 15:00 only if the two agree.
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
        // Clocks in Brussels go forward at 01:00 UTC that day. At 01:30 UTC the offset is already
        // two hours, which gives 03:30 and not 02:30.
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
        // TZ belongs to the whole process, so it is put back before the result is compared: a
        // failing QCOMPARE returns at once and would leave the later tests in New York time. The
        // same moment, 14:00 UTC, reads 09:00 there and 15:00 again afterwards, so the zone must
        // not be remembered between calls.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        const QString elsewhere = Format::date(moment, true);
        qputenv("TZ", saved);
        QCOMPARE(elsewhere, QStringLiteral("13 déc. 2026, 09:00"));
        QCOMPARE(Format::date(moment, true), QStringLiteral("13 déc. 2026, 15:00"));
    }

    // The locale a caller gives writes the numbers and dates; none gives "fr_BE", whatever the default locale.
    void aGivenLocale_data()
    {
        QTest::addColumn<QString>("locale"); // empty: none given
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("size");
        // U+202F groups the thousands in fr_BE, U+00A0 comes before a unit.
        const QString belgian[] = {QStringLiteral("1\u202F234,5"), QStringLiteral("12\u202F345"),
            QStringLiteral("1\u202F234,56\u00A0€"), QStringLiteral("13 déc. 2026"), QStringLiteral("1,2\u00A0Mo")};
        QTest::newRow("none") << "" << belgian[0] << belgian[1] << belgian[2] << belgian[3] << belgian[4];
        QTest::newRow("fr_BE") << "fr_BE" << belgian[0] << belgian[1] << belgian[2] << belgian[3] << belgian[4];
        // The locale changes the decimal mark of the size but not its unit, which stays Mo.
        QTest::newRow("en_US") << "en_US" << QStringLiteral("1,234.5") << QStringLiteral("12,345")
                               << QStringLiteral("€1,234.56") << QStringLiteral("Dec 13, 2026")
                               << QStringLiteral("1.2\u00A0Mo");
        QTest::newRow("de_DE") << "de_DE" << QStringLiteral("1.234,5") << QStringLiteral("12.345")
                               << QStringLiteral("1.234,56\u00A0€") << QStringLiteral("13.12.2026")
                               << QStringLiteral("1,2\u00A0Mo");
        // The C locale groups no thousands, even where the call asks for the locale's grouping.
        QTest::newRow("C") << "C" << QStringLiteral("1234.5") << QStringLiteral("12345")
                           << QStringLiteral("€\u00A01234.56") << QStringLiteral("Dec 13, 2026")
                           << QStringLiteral("1.2\u00A0Mo");
    }
    void aGivenLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, decimal);
        QFETCH(QString, whole);
        QFETCH(QString, euro);
        QFETCH(QString, date);
        QFETCH(QString, size);
        // Noon in the system's zone, so the date shown is 13 December whatever that zone is.
        const qint64 noon = QDateTime(QDate(2026, 12, 13), QTime(12, 0)).toMSecsSinceEpoch();
        // An empty name calls the functions without their locale argument, which tests the
        // defaults. For decimal the grouping is left out as well, and the thousands are still
        // expected to be grouped.
        if (locale.isEmpty()) {
            QCOMPARE(LocaleFormat::decimal(1234.5, 0, 2), decimal);
            QCOMPARE(LocaleFormat::wholeNumber(12345, LocaleFormat::Grouping::locale), whole);
            QCOMPARE(LocaleFormat::euroFromDecimalText(QStringLiteral("1234.56")), euro);
            QCOMPARE(LocaleFormat::mediumDate(noon, false), date);
            QCOMPARE(ByteCount::fileSize(1234567), size);
            return;
        }
        const QLocale given(locale);
        QCOMPARE(LocaleFormat::decimal(1234.5, 0, 2, LocaleFormat::Grouping::locale, given), decimal);
        QCOMPARE(LocaleFormat::wholeNumber(12345, LocaleFormat::Grouping::locale, given), whole);
        QCOMPARE(LocaleFormat::euroFromDecimalText(QStringLiteral("1234.56"), given), euro);
        QCOMPARE(LocaleFormat::mediumDate(noon, false, given), date);
        QCOMPARE(ByteCount::fileSize(1234567, given), size);
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_Format.moc"

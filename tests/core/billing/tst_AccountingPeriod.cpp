/*
 * Checks the month, quarter and year periods used for accounting: their bounds, steps, labels and
 * raw texts. Most tests come in pairs, where a _data method fills a table and the slot of the same
 * name runs once for each row. Expected bounds are written as calendar days and turned into
 * instants with startOfDay, so they depend on the local time zone, which initTestCase checks
 * before the other tests run.
 */
#include "billing/AccountingPeriod.h"

#include <QTest>

#include <optional>

using Kind = AccountingPeriod::Kind;

namespace {

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Without a zone argument this is local time, so the rows below give wall clock times in
    // Brussels.
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

class TestAccountingPeriod : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other tests. The rows given in UTC hold only with the
    // offsets of this zone, and TZ has to be set before the program starts.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Brussels")); }

    // Summer time starts on 29 March 2026 and ends on 25 October 2026 in Brussels.
    void periodOfDate_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QDate>("endDay");

        // This month starts at UTC+1 and ends at UTC+2, so it lasts 743 hours instead of 744.
        QTest::newRow("month of the spring change")
            << Kind::month << local(2026, 3, 29, 3, 30) << QDate(2026, 3, 1) << QDate(2026, 4, 1);
        // 2:30 occurs twice on that day, as clocks go back from 3:00 to 2:00; both instants lie in
        // October.
        QTest::newRow("month of the autumn change")
            << Kind::month << local(2026, 10, 25, 2, 30) << QDate(2026, 10, 1) << QDate(2026, 11, 1);
        // 22:30 UTC is 00:30 on 1 April in summer time, so the period must come from the local day
        // and not from the UTC one.
        QTest::newRow("UTC instant already in April here")
            << Kind::month << QDateTime(QDate(2026, 3, 31), QTime(22, 30), Qt::UTC) << QDate(2026, 4, 1)
            << QDate(2026, 5, 1);
        // Winter time is back, so 22:59 UTC is 23:59 here, one minute before November. The summer
        // offset would wrongly give 00:59 on 1 November.
        QTest::newRow("UTC instant still in October here")
            << Kind::month << QDateTime(QDate(2026, 10, 31), QTime(22, 59), Qt::UTC) << QDate(2026, 10, 1)
            << QDate(2026, 11, 1);
        QTest::newRow("quarter of a day in May")
            << Kind::quarter << local(2026, 5, 17, 12) << QDate(2026, 4, 1) << QDate(2026, 7, 1);
        // The end of the fourth quarter has to carry into the next year.
        QTest::newRow("quarter of 31 December 23:59")
            << Kind::quarter << local(2026, 12, 31, 23, 59) << QDate(2026, 10, 1) << QDate(2027, 1, 1);
        QTest::newRow("first quarter across the spring change")
            << Kind::quarter << local(2026, 1, 1) << QDate(2026, 1, 1) << QDate(2026, 4, 1);
        QTest::newRow("year") << Kind::year << local(2026, 8, 15, 9) << QDate(2026, 1, 1) << QDate(2027, 1, 1);
    }

    void periodOfDate()
    {
        QFETCH(Kind, kind);
        QFETCH(QDateTime, date);
        QFETCH(QDate, firstDay);
        QFETCH(QDate, endDay);
        const AccountingPeriod period = AccountingPeriod::containing(kind, date);
        QCOMPARE(period.kind, kind);
        QCOMPARE(period.start, firstDay.startOfDay());
        // QDateTime compares instants whatever their zone, so the wall clock is checked apart: a
        // period starts at midnight here on both sides of a clock change.
        QCOMPARE(period.start.toLocalTime().time(), QTime(0, 0));
        QCOMPARE(AccountingPeriod::startOfPeriod(kind, date), period.start);
        QCOMPARE(period.end(), endDay.startOfDay());
        QCOMPARE(period.end().toLocalTime().time(), QTime(0, 0));
        QVERIFY(period.contains(date));
        QVERIFY(period.contains(period.start));
        // The instant of the end starts the next period.
        QVERIFY(!period.contains(period.end()));
        QVERIFY(period.shifted(1).contains(period.end()));
        // The start belongs to the period and the end does not, so neighbouring periods neither
        // overlap nor leave a gap. A millisecond before the start is already outside.
        QVERIFY(!period.contains(period.start.addMSecs(-1)));
    }

    void shifted_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QDate>("shiftedDay");

        QTest::newRow("January back to December") << Kind::month << QDate(2026, 1, 1) << -1 << QDate(2025, 12, 1);
        // Steps must follow the calendar: 31 times 24 hours from 1 March 00:00 would land on 1
        // April at 01:00, as this month is an hour short.
        QTest::newRow("March forward over the spring change")
            << Kind::month << QDate(2026, 3, 1) << 1 << QDate(2026, 4, 1);
        // Twelve steps reach January 2027 and two more reach March.
        QTest::newRow("fourteen months") << Kind::month << QDate(2026, 1, 1) << 14 << QDate(2027, 3, 1);
        QTest::newRow("fourth quarter to the next year's first")
            << Kind::quarter << QDate(2026, 10, 1) << 1 << QDate(2027, 1, 1);
        // Five quarters are fifteen months: four quarters back is April 2025, one more is January
        // 2025.
        QTest::newRow("five quarters back") << Kind::quarter << QDate(2026, 4, 1) << -5 << QDate(2025, 1, 1);
        QTest::newRow("next year") << Kind::year << QDate(2026, 1, 1) << 1 << QDate(2027, 1, 1);
        QTest::newRow("no step") << Kind::quarter << QDate(2026, 7, 1) << 0 << QDate(2026, 7, 1);
    }

    void shifted()
    {
        QFETCH(Kind, kind);
        QFETCH(QDate, firstDay);
        QFETCH(int, steps);
        QFETCH(QDate, shiftedDay);
        // The period is built directly from its first instant, without containing, so this tests
        // the step alone.
        const AccountingPeriod moved = AccountingPeriod{kind, firstDay.startOfDay()}.shifted(steps);
        QCOMPARE(moved.kind, kind);
        QCOMPARE(moved.start, shiftedDay.startOfDay());
    }

    void labels_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fileLabel");

        // The file label puts the year first and the month on two digits, so monthly names sort by
        // date as plain text.
        QTest::newRow("March") << Kind::month << QDate(2026, 3, 1) << "Mars 2026"
                               << "2026-03";
        QTest::newRow("August") << Kind::month << QDate(2026, 8, 1) << "Août 2026"
                                << "2026-08";
        QTest::newRow("October") << Kind::month << QDate(2026, 10, 1) << "Octobre 2026"
                                 << "2026-10";
        QTest::newRow("December") << Kind::month << QDate(2026, 12, 1) << "Décembre 2026"
                                  << "2026-12";
        QTest::newRow("first quarter") << Kind::quarter << QDate(2026, 1, 1) << "T1 2026"
                                       << "2026-T1";
        QTest::newRow("fourth quarter") << Kind::quarter << QDate(2026, 10, 1) << "T4 2026"
                                        << "2026-T4";
        QTest::newRow("year") << Kind::year << QDate(2026, 1, 1) << "2026"
                              << "2026";
        // A year beyond four digits is written in full, with no cut and no thousands separator.
        QTest::newRow("year of five digits") << Kind::year << QDate(12026, 1, 1) << "12026"
                                             << "12026";
    }

    void labels()
    {
        QFETCH(Kind, kind);
        QFETCH(QDate, firstDay);
        QFETCH(QString, label);
        QFETCH(QString, fileLabel);
        const AccountingPeriod period{kind, firstDay.startOfDay()};
        QCOMPARE(period.label(), label);
        QCOMPARE(period.fileLabel(), fileLabel);
    }

    void kindFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Kind>>("kind");

        QTest::newRow("Mois") << "Mois" << std::optional(Kind::month);
        QTest::newRow("Trimestre") << "Trimestre" << std::optional(Kind::quarter);
        QTest::newRow("Année") << "Année" << std::optional(Kind::year);
        // Matching is exact: another case, a trailing space or a lost accent gives an empty
        // optional, not a nearby kind.
        QTest::newRow("lower case") << "mois" << std::optional<Kind>();
        QTest::newRow("empty") << "" << std::optional<Kind>();
        QTest::newRow("with a space") << "Mois " << std::optional<Kind>();
        QTest::newRow("without accent") << "Annee" << std::optional<Kind>();
        // Here the accent is a separate combining character after the "e". It looks like the
        // accepted text but differs in code points, and the lookup does not compose it first.
        QTest::newRow("decomposed accent") << "Anne\u0301e" << std::optional<Kind>();
    }

    void kindFromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Kind>, kind);
        QCOMPARE(fromRawText<Kind>(text), kind);
    }

    void kindsInOrder()
    {
        QStringList texts;
        for (const Kind kind : allCases<Kind>())
            texts.append(rawText(kind));
        // Fixes both the raw texts and the order in which allCases lists the kinds.
        QCOMPARE(texts, QStringList({"Mois", "Trimestre", "Année"}));
    }

    void equality()
    {
        const QDateTime first = QDate(2026, 1, 1).startOfDay();
        QVERIFY(!(AccountingPeriod{Kind::month, first} == AccountingPeriod{Kind::quarter, first}));
        // The UTC form reads 31 December 2025 23:00 but is the same instant, so the periods are
        // equal. A second of difference, as below, is enough to make them differ.
        QVERIFY((AccountingPeriod{Kind::month, first} == AccountingPeriod{Kind::month, first.toUTC()}));
        QVERIFY(!(AccountingPeriod{Kind::month, first} == AccountingPeriod{Kind::month, first.addSecs(1)}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccountingPeriod)
#include "tst_AccountingPeriod.moc"

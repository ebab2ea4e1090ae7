/*
 * Checks the week view's date arithmetic and texts: where a week starts and ends, which jobs fall
 * into it, its title, day labels and summary, and the texts on a job's card. Most tests pass plain
 * local dates and small jobs made by at() and job() straight to the functions of AgendaWeek and
 * compare the results with values written out here. The expected lengths of the weeks hold only in
 * a time zone with European summer time, so the zone is checked before anything else.
 */
#include "model/Job.h"
#include "platform/Format.h"
#include "queries/AgendaWeek.h"

#include <QTest>

namespace {

// Local time, so what instant it means depends on the time zone of the process.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The defaults make a planned job without a price; the bounds tests need nothing but its date.
std::shared_ptr<Job> job(const QDateTime& date, const QString& status = QStringLiteral("Planifié"),
    std::optional<double> price = std::nullopt)
{
    auto made = std::make_shared<Job>();
    made->setDate(date);
    made->setStatus(status);
    made->setPrice(price);
    return made;
}

QList<QDateTime> dates(const QList<std::shared_ptr<Job>>& jobs)
{
    QList<QDateTime> result;
    for (const auto& each : jobs)
        result << each->date();
    return result;
}

} // namespace

class tst_AgendaWeek : public QObject {
    Q_OBJECT

private slots:
    // The zone has to be set in the environment before the program starts. A failure here stops
    // the remaining tests, which keeps a wrong zone from showing up as wrong week lengths.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Brussels")); }

    // The four weeks that hold a change of summer time in 2025 and 2026 still run from Monday 00:00 to the next
    // Monday 00:00 local time, whatever their length in seconds.
    void weeksAcrossSummerTime_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("monday");
        QTest::addColumn<qint64>("hours");
        // A week has 7 × 24 = 168 hours. The hour skipped in spring leaves 167, and the hour
        // repeated in autumn makes 169.
        QTest::newRow("2025-03-30, spring") << at(2025, 3, 30, 12) << at(2025, 3, 24) << qint64(167);
        // 02:30 occurs twice in this night; both instants belong to the same Sunday, so the
        // expected Monday is the same.
        QTest::newRow("2025-10-26, autumn") << at(2025, 10, 26, 2, 30) << at(2025, 10, 20) << qint64(169);
        QTest::newRow("2026-03-29, spring") << at(2026, 3, 29, 23, 59) << at(2026, 3, 23) << qint64(167);
        QTest::newRow("2026-10-25, autumn") << at(2026, 10, 25) << at(2026, 10, 19) << qint64(169);
        QTest::newRow("a Monday at midnight") << at(2026, 3, 16) << at(2026, 3, 16) << qint64(168);
        QTest::newRow("across the year") << at(2026, 1, 1, 9) << at(2025, 12, 29) << qint64(168);
    }

    void weeksAcrossSummerTime()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, monday);
        QFETCH(qint64, hours);
        const QDateTime week = AgendaWeek::startOfWeek(date);
        QCOMPARE(week, monday);
        // The time of day is checked apart from the equality above, which for two QDateTime values
        // compares instants.
        QCOMPARE(week.time(), QTime(0, 0));
        const QDateTime end = AgendaWeek::end(week);
        QCOMPARE(end, monday.addDays(7));
        QCOMPARE(end.time(), QTime(0, 0));
        // secsTo() counts the seconds that really pass, whereas addDays(7) above keeps the clock
        // at 00:00. A week computed as 168 fixed hours would fail here in the weeks of a change.
        QCOMPARE(week.secsTo(end) / 3600, hours);

        const QList<QDateTime> days = AgendaWeek::days(week);
        QCOMPARE(days.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(days.at(i).date(), monday.date().addDays(i));
            QCOMPARE(days.at(i).time(), QTime(0, 0));
        }
        // A move of seven days must land exactly on the end of the week, and moving back must
        // return to the start, even when the clocks change in between.
        QCOMPARE(AgendaWeek::moved(week, 7), end);
        QCOMPARE(AgendaWeek::moved(end, -7), week);
        QCOMPARE(AgendaWeek::moved(week, -7), monday.addDays(-7));
        QCOMPARE(AgendaWeek::moved(week, -7).time(), QTime(0, 0));

        // The bounds: a job at the first instant is in, one at the next Monday's first instant is not.
        const QList<std::shared_ptr<Job>> jobs{job(week.addSecs(-60)), job(week), job(end.addSecs(-60)), job(end)};
        const QList<std::shared_ptr<Job>> inWeek = AgendaWeek::jobsOfWeek(jobs, week);
        // Of the four jobs, the one a minute before the week and the one at its end drop out. The
        // two that remain are at the first instant and at 23:59 on Sunday.
        QCOMPARE(dates(inWeek), (QList<QDateTime>{week, end.addSecs(-60)}));
        QCOMPARE(dates(AgendaWeek::jobsOfDay(inWeek, days.first().date())), QList<QDateTime>{week});
        QCOMPARE(dates(AgendaWeek::jobsOfDay(inWeek, days.last().date())), QList<QDateTime>{end.addSecs(-60)});
        // The two jobs left out turn up in the next and the previous week, so each job belongs to
        // exactly one of the three weeks.
        QCOMPARE(dates(AgendaWeek::jobsOfWeek(jobs, AgendaWeek::moved(week, 7))), QList<QDateTime>{end});
        QCOMPARE(dates(AgendaWeek::jobsOfWeek(jobs, AgendaWeek::moved(week, -7))), QList<QDateTime>{week.addSecs(-60)});
    }

    void title_data()
    {
        QTest::addColumn<QDateTime>("week");
        QTest::addColumn<QString>("title");
        // The first date names its month only if the week ends in another one, and then in short
        // form: “23 févr.” but “1 mars”. The year appears once, that of the Sunday, so the week
        // from 29 December 2025 shows 2026.
        QTest::newRow("within a month") << at(2025, 3, 3) << QStringLiteral("3 – 9 mars 2025");
        QTest::newRow("across months") << at(2025, 3, 31) << QStringLiteral("31 mars – 6 avril 2025");
        QTest::newRow("summer time change") << at(2025, 3, 24) << QStringLiteral("24 – 30 mars 2025");
        QTest::newRow("across years") << at(2025, 12, 29) << QStringLiteral("29 déc. – 4 janvier 2026");
        QTest::newRow("February") << at(2026, 2, 23) << QStringLiteral("23 févr. – 1 mars 2026");
    }

    void title()
    {
        QFETCH(QDateTime, week);
        QFETCH(QString, title);
        QCOMPARE(AgendaWeek::title(week), title);
    }

    void weekdays()
    {
        const QList<QDateTime> days = AgendaWeek::days(at(2026, 3, 23));
        QStringList labels;
        for (const QDateTime& day : days)
            labels << AgendaWeek::weekdayLabel(day);
        QCOMPARE(labels, (QStringList{"LUN", "MAR", "MER", "JEU", "VEN", "SAM", "DIM"}));

        const QLocale belgium(QLocale::French, QLocale::Belgium);
        QList<bool> weekend;
        for (const QDateTime& day : days)
            weekend << AgendaWeek::isWeekend(day.date(), belgium);
        // The days run from Monday, so the last two are Saturday and Sunday.
        QCOMPARE(weekend, (QList<bool>{false, false, false, false, false, true, true}));
        // The locale decides: Friday and Saturday in Saudi Arabia.
        const QLocale saudi(QLocale::Arabic, QLocale::SaudiArabia);
        // 27 March 2026 is a Friday and the 29th a Sunday, so both answers are the reverse of the
        // Belgian ones.
        QVERIFY(AgendaWeek::isWeekend(QDate(2026, 3, 27), saudi));
        QVERIFY(!AgendaWeek::isWeekend(QDate(2026, 3, 29), saudi));
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<double>>("prices"); // a negative price stands for none
        QTest::addColumn<QString>("summary");
        const QString none = QStringLiteral("Aucune intervention cette semaine.");
        QTest::newRow("no job") << QStringList() << QList<double>() << none;
        // Cancelled jobs do not count at all: two of them give the same text as an empty week,
        // whatever their prices.
        QTest::newRow("all cancelled") << QStringList{"Annulé", "Annulé"} << QList<double>{100, 200} << none;
        QTest::newRow("one, no price") << QStringList{"Planifié"} << QList<double>{-1}
                                       << QStringLiteral("1 intervention");
        // A total of 0 is not shown; a price of 0 and a missing price both leave just the count.
        QTest::newRow("two, prices at 0")
            << QStringList{"Planifié", "Terminé"} << QList<double>{0, -1} << QStringLiteral("2 interventions");
        // 450 + 800.5 = 1250.5 over two jobs; the 1000 of the cancelled one is in neither figure.
        QTest::newRow("cancelled left out of count and total")
            << QStringList{"En cours", "Annulé", "Terminé"} << QList<double>{450, 1000, 800.5}
            << QStringLiteral("2 interventions · ") + Format::euro(1250.5) + QStringLiteral(" prévus");
        QTest::newRow("unknown status counts as planned")
            << QStringList{"Bientôt"} << QList<double>{99}
            << QStringLiteral("1 intervention · ") + Format::euro(99) + QStringLiteral(" prévus");
    }

    void summary()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QList<double>, prices);
        QFETCH(QString, summary);
        QList<std::shared_ptr<Job>> jobs;
        // The two lists run in parallel, so a row needs a price for each status, if only a
        // negative one.
        for (qsizetype i = 0; i < statuses.size(); ++i)
            jobs << job(at(2026, 3, 24, 9), statuses.at(i),
                prices.at(i) < 0 ? std::nullopt : std::optional<double>(prices.at(i)));
        QCOMPARE(AgendaWeek::summary(jobs), summary);
    }

    void cardTexts()
    {
        // Without a price, the card's help goes from the status straight to the dash, with no
        // amount between them.
        QCOMPARE(AgendaWeek::cardHelp(*job(at(2026, 3, 24, 9))), QStringLiteral("Planifié — ouvrir l’intervention"));
        QCOMPARE(AgendaWeek::cardHelp(*job(at(2026, 3, 24, 9), QStringLiteral("En cours"), 450)),
            QStringLiteral("En cours · ") + Format::euro(450) + QStringLiteral(" — ouvrir l’intervention"));
        // Midnight stands for a job with no time set and gives no line at all; 00:30 below is a
        // real time and is shown.
        QCOMPARE(AgendaWeek::timeLine(at(2026, 3, 24)), std::nullopt);
        QCOMPARE(AgendaWeek::timeLine(at(2026, 3, 24, 8, 5)), QStringLiteral("08:05"));
        QCOMPARE(AgendaWeek::timeLine(at(2026, 3, 29, 23, 59)), QStringLiteral("23:59"));
        QCOMPARE(AgendaWeek::timeLine(at(2026, 3, 24, 0, 30)), QStringLiteral("00:30"));
    }
};

// No window or font is used, so a main function without a GUI application is enough.
QTEST_GUILESS_MAIN(tst_AgendaWeek)
#include "tst_AgendaWeek.moc"

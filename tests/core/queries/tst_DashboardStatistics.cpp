/*
 * Checks the figures of the dashboard: lists of jobs, revenue by month and year, unpaid sums, the
 * chart of twelve months, and the rankings by brand, service and engine. A Garage collects
 * vehicles and jobs, then statistics() sorts a copy of the jobs newest first and hands it to
 * DashboardStatistics with a fixed "now", so no result depends on the day of the run. The tests
 * compare whole rows of label, value and text. A last group multiplies a small garage by a
 * thousand and expects each compared figure to scale with it.
 */
#include "FixedClock.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "queries/DashboardStatistics.h"

#include <QTest>

#include <algorithm>
#include <iterator>

using Rows = QList<DashboardStatistics::StatRow>;

namespace {

// The constructor is not explicit and has defaults, so a test can write a job as {date} or {date,
// price, paid, status} and name only what matters to it. A price left out is absent, which is not
// the same as a price of zero.
struct JobFields {
    JobFields(QDateTime when, std::optional<double> amount = std::nullopt, bool isPaid = false,
        QString statusText = QStringLiteral("Planifié"))
        : date(std::move(when)), price(amount), paid(isPaid), status(std::move(statusText))
    {
    }
    QDateTime date;
    std::optional<double> price;
    bool paid;
    QString status;
};

// Jobs on vehicles built for them, newest first as the dashboard reads them.
struct Garage {
    // Holding the vehicles here keeps them alive as long as the garage, even when a test passes a
    // new one straight to job() and keeps no pointer to it.
    QList<std::shared_ptr<Vehicle>> vehicles;
    QList<std::shared_ptr<Job>> jobs;

    std::shared_ptr<Vehicle> vehicle(const QString& brand, const QString& engine = {},
        std::optional<qint64> stockHP = std::nullopt, const QString& model = {})
    {
        auto made = std::make_shared<Vehicle>();
        made->setBrand(brand);
        made->setModel(model);
        made->setEngine(engine);
        made->setStockHP(stockHP);
        vehicles.append(made);
        return made;
    }

    // Without a vehicle the job is still counted among the jobs, but belongs to none. The job is
    // returned so that service, tuned power or files can be set before statistics() is called.
    std::shared_ptr<Job> job(const JobFields& fields, const std::shared_ptr<Vehicle>& on = nullptr)
    {
        auto made = std::make_shared<Job>();
        made->setDate(fields.date);
        made->setPrice(fields.price);
        made->setPaid(fields.paid);
        made->setStatus(fields.status);
        if (on)
            on->appendJob(made);
        jobs.append(made);
        return made;
    }

    // Sorts a copy, so the garage keeps the order in which jobs were added. The sort is stable:
    // jobs of the same date stay in that order.
    DashboardStatistics statistics(const QDateTime& now) const
    {
        auto sorted = jobs;
        std::stable_sort(
            sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->date() > b->date(); });
        return DashboardStatistics(sorted, now);
    }
};

// In January the twelve months of the chart reach back over the new year, and the month and the
// year begin at the same moment.
const QDateTime midJanuary(QDate(2026, 1, 15), QTime(12, 0));
// A day in March, so that a job forty days earlier falls in another month of the same year.
const QDateTime someDay(QDate(2026, 3, 10), QTime(9, 0));

QStringList labels(const Rows& rows)
{
    QStringList result;
    for (const auto& row : rows)
        result << row.label;
    return result;
}

} // namespace

class tst_DashboardStatistics : public QObject {
    Q_OBJECT

private slots:
    void emptyLibrary()
    {
        const DashboardStatistics stats({}, midJanuary);
        QVERIFY(stats.activeJobs().isEmpty());
        QVERIFY(stats.jobsThisMonth().isEmpty());
        QVERIFY(stats.toFinish().isEmpty());
        QCOMPARE(stats.revenueThisMonth(), 0.0);
        QCOMPARE(stats.revenueThisYear(), 0.0);
        QCOMPARE(stats.unpaid(), 0.0);
        // The chart has its twelve months even without a job, each at zero, so a reader can index
        // them without checking the size.
        QCOMPARE(stats.monthlyRevenue().size(), 12);
        for (const auto& month : stats.monthlyRevenue()) {
            QCOMPARE(month.paid, 0.0);
            QCOMPARE(month.unpaid, 0.0);
        }
        QVERIFY(stats.topBrands().isEmpty());
        QVERIFY(stats.revenueByService().isEmpty());
        QVERIFY(stats.gainByEngine().isEmpty());
    }

    void windowAcrossJanuary()
    {
        const DashboardStatistics stats({}, midJanuary);
        // Months run from oldest to newest and each is given as midnight of its first day. With
        // January 2026 as the current month, place 0 is February 2025, place 10 December 2025 and
        // place 11 January 2026.
        QCOMPARE(stats.monthlyRevenue().first().month, QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
        QCOMPARE(stats.monthlyRevenue().at(10).month, QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
        QCOMPARE(stats.monthlyRevenue().last().month, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    }

    void datesAtTheEdges_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("thisMonth");
        QTest::addColumn<bool>("thisYear");
        QTest::addColumn<int>("chartMonth"); // -1: outside the twelve months

        QTest::newRow("first hour of the month and year")
            << QDateTime(QDate(2026, 1, 1), QTime(0, 30)) << true << true << 11;
        QTest::newRow("last hour of the previous year")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 30)) << false << false << 10;
        // This date and the two after it lie later than "now". Month and year are whole calendar
        // periods, so a job planned ahead counts in them, but the chart ends with the current
        // month.
        QTest::newRow("last minute of the month") << QDateTime(QDate(2026, 1, 31), QTime(23, 59)) << true << true << 11;
        QTest::newRow("next month") << QDateTime(QDate(2026, 2, 1), QTime(0, 0)) << false << true << -1;
        QTest::newRow("end of this year") << QDateTime(QDate(2026, 12, 31), QTime(23, 59)) << false << true << -1;
        QTest::newRow("first month of the window") << QDateTime(QDate(2025, 2, 1), QTime(0, 0)) << false << false << 0;
        QTest::newRow("just before the window") << QDateTime(QDate(2025, 1, 31), QTime(23, 59)) << false << false << -1;
        // The month number alone must not decide: January 2025 is neither this month nor in the
        // chart, which starts in February 2025.
        QTest::newRow("this month last year") << QDateTime(QDate(2025, 1, 15), QTime(12, 0)) << false << false << -1;
        QTest::newRow("two years ago") << QDateTime(QDate(2024, 6, 1), QTime(12, 0)) << false << false << -1;
    }

    void datesAtTheEdges()
    {
        QFETCH(QDateTime, date);
        QFETCH(bool, thisMonth);
        QFETCH(bool, thisYear);
        QFETCH(int, chartMonth);

        Garage garage;
        // One unpaid and one paid job on the same date, with different prices, so that a sum shows
        // which of them went in: revenue takes both (120), the unpaid sum only the first (100).
        garage.job({date, 100.0, false});
        garage.job({date, 20.0, true});
        const auto stats = garage.statistics(midJanuary);

        QCOMPARE(stats.jobsThisMonth().size(), thisMonth ? 2 : 0);
        QCOMPARE(stats.revenueThisMonth(), thisMonth ? 120.0 : 0.0);
        QCOMPARE(stats.revenueThisYear(), thisYear ? 120.0 : 0.0);
        // The unpaid sum has no time limit, so it is 100 for every date in the table, even two
        // years back.
        QCOMPARE(stats.unpaid(), 100.0);
        // All twelve months are checked, so a sum in the wrong place fails as well as a missing
        // one. With -1 no month matches and each must be zero.
        for (int i = 0; i < 12; ++i) {
            const auto& month = stats.monthlyRevenue().at(i);
            QCOMPARE(month.unpaid, i == chartMonth ? 100.0 : 0.0);
            QCOMPARE(month.paid, i == chartMonth ? 20.0 : 0.0);
        }
    }

    void cancelledJobsCountNowhere()
    {
        Garage garage;
        const auto audi = garage.vehicle(QStringLiteral("Audi"), QStringLiteral("2.0 TDI"), 150);
        // This job has everything that would make it count: a date in the month, an unpaid price,
        // a service, and 190 hp on a stock of 150. Whatever figure it reached would differ from
        // the ones expected below.
        const auto cancelled = garage.job({midJanuary, 500.0, false, QStringLiteral("Annulé")}, audi);
        cancelled->setService(QStringLiteral("Stage 1"));
        cancelled->setTunedHP(190);
        const auto kept = garage.job({midJanuary.addDays(-1), std::nullopt, false, QStringLiteral("Inconnu")}, audi);
        const auto stats = garage.statistics(midJanuary);

        // The full list still holds the cancelled job; it is left out of the active jobs and the
        // figures.
        QCOMPARE(stats.jobs().size(), 2);
        QCOMPARE(stats.activeJobs(), QList<std::shared_ptr<Job>>{kept});
        QCOMPARE(stats.jobsThisMonth(), QList<std::shared_ptr<Job>>{kept});
        QCOMPARE(stats.toFinish(), QList<std::shared_ptr<Job>>{kept}); // an unknown status reads as planned
        QCOMPARE(stats.revenueThisMonth(), 0.0);
        QCOMPARE(stats.unpaid(), 0.0);
        QCOMPARE(stats.monthlyRevenue().last().unpaid, 0.0);
        QVERIFY(stats.revenueByService().isEmpty());
        QVERIFY(stats.gainByEngine().isEmpty()); // the job without a price has no tuned power
        // Only the kept job counts for the brand, though both are on the same vehicle.
        QCOMPARE(stats.topBrands(), (Rows{{QStringLiteral("Audi"), 1, QStringLiteral("1")}}));
    }

    void toFinish_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("listed");

        // Planned jobs and jobs in progress are to finish whatever files they have. A done job
        // leaves the list only with both an original and a modified file, and a cancelled one is
        // not listed even without files.
        QTest::newRow("planned without files") << QStringLiteral("Planifié") << false << false << true;
        QTest::newRow("planned with both files") << QStringLiteral("Planifié") << true << true << true;
        QTest::newRow("in progress") << QStringLiteral("En cours") << true << true << true;
        QTest::newRow("done without tuned file") << QStringLiteral("Terminé") << true << false << true;
        QTest::newRow("done without stock read") << QStringLiteral("Terminé") << false << true << true;
        QTest::newRow("done with both") << QStringLiteral("Terminé") << true << true << false;
        QTest::newRow("cancelled") << QStringLiteral("Annulé") << false << false << false;
    }

    void toFinish()
    {
        QFETCH(QString, status);
        QFETCH(bool, original);
        QFETCH(bool, modified);
        QFETCH(bool, listed);

        Garage garage;
        const auto job = garage.job({someDay, 10.0, false, status});
        const auto addFile = [&](FileKind kind) {
            job->appendFile(std::make_shared<TuneFile>(
                kind, QStringLiteral("f.bin"), QStringLiteral("f.bin"), 1, QStringLiteral("00")));
        };
        if (original)
            addFile(FileKind::original);
        if (modified)
            addFile(FileKind::modified);
        // Each job gets a photo, so a done job that lacks its original or modified file must stay
        // listed although it has another file.
        addFile(FileKind::photo);
        QCOMPARE(garage.statistics(someDay).toFinish().size(), listed ? 1 : 0);
    }

    // Case and surrounding spaces or tabs do not separate brands, but a further word does: three
    // spellings give "Volkswagen" and two give "Volkswagen Group". The blank brand and the job
    // without a vehicle get no row.
    void topBrandsGroupsByUpperCase()
    {
        Garage garage;
        garage.job({someDay.addDays(-4)}, garage.vehicle(QStringLiteral("volkswagen")));
        garage.job({someDay.addDays(-3)}, garage.vehicle(QStringLiteral("VOLKSWAGEN")));
        garage.job({someDay.addDays(-2)}, garage.vehicle(QStringLiteral("VOLKSWAGEN ")));
        garage.job({someDay.addDays(-1)}, garage.vehicle(QStringLiteral("\tVOLKSwagen GROUP ")));
        garage.job({someDay.addDays(-1)}, garage.vehicle(QStringLiteral("volkswagen group")));
        garage.job({someDay}, garage.vehicle(QStringLiteral(" \t ")));
        garage.job({someDay});
        QCOMPARE(garage.statistics(someDay).topBrands(),
            (Rows{{QStringLiteral("Volkswagen"), 3, QStringLiteral("3")},
                {QStringLiteral("Volkswagen Group"), 2, QStringLiteral("2")}}));
    }

    void topBrandsKeepsSixAndOrdersTiesByLabel()
    {
        Garage garage;
        const QStringList brands{QStringLiteral("Audi"), QStringLiteral("BMW"), QStringLiteral("Citroën"),
            QStringLiteral("Dacia"), QStringLiteral("Ford"), QStringLiteral("Kia"), QStringLiteral("Opel"),
            QStringLiteral("Seat")};
        // Three brands tie at 3 and take the last places in the order of their labels. Opel with 2
        // and Audi with 1 fall outside the six, although Audi was added first.
        const QList<int> counts{1, 8, 3, 5, 3, 7, 2, 3};
        for (qsizetype i = 0; i < brands.size(); ++i) {
            const auto vehicle = garage.vehicle(brands.at(i));
            // The jobs of a brand are all on one vehicle, so the value counts jobs and not
            // vehicles.
            for (int n = 0; n < counts.at(i); ++n)
                garage.job({someDay.addDays(-n)}, vehicle);
        }
        const auto rows = garage.statistics(someDay).topBrands();
        QCOMPARE(labels(rows),
            (QStringList{QStringLiteral("Bmw"), QStringLiteral("Kia"), QStringLiteral("Dacia"),
                QStringLiteral("Citroën"), QStringLiteral("Ford"), QStringLiteral("Seat")}));
        QCOMPARE(rows.first().value, 8.0);
        QCOMPARE(rows.last().text, QStringLiteral("3"));
    }

    void revenueByService()
    {
        Garage garage;
        const auto priced = [&](const QString& service, std::optional<double> price, const QString& status) {
            garage.job({someDay, price, false, status})->setService(service);
        };
        priced(QStringLiteral("Stage 1"), 300.0, QStringLiteral("Terminé"));
        priced(QStringLiteral("Stage 1"), 250.5, QStringLiteral("Planifié"));
        // Services are grouped by their exact text, unlike brands: the small letter here and the
        // trailing space in the next line each make a row of their own.
        priced(QStringLiteral("stage 1"), 1000.0, QStringLiteral("En cours"));
        priced(QStringLiteral("Stage 1 "), 10.0, QStringLiteral("En cours"));
        // An empty service is a group like the others, with an empty label.
        priced(QString(), 40.0, QStringLiteral("Terminé"));
        priced(QStringLiteral("Vidange"), 0.0, QStringLiteral("Terminé"));
        priced(QStringLiteral("Diagnostic"), -20.0, QStringLiteral("Terminé"));
        priced(QStringLiteral("Lecture"), std::nullopt, QStringLiteral("Terminé"));
        priced(QStringLiteral("EGR off"), 900.0, QStringLiteral("Annulé"));

        const auto stats = garage.statistics(someDay);
        // The largest sum comes first: 300 + 250.5 makes 550.5 for "Stage 1". Services whose sum
        // is zero or negative, those without a price and cancelled ones have no row.
        QCOMPARE(stats.revenueByService(),
            (Rows{{QStringLiteral("stage 1"), 1000, Format::euro(1000)},
                {QStringLiteral("Stage 1"), 550.5, Format::euro(550.5)}, {QString(), 40, Format::euro(40)},
                {QStringLiteral("Stage 1 "), 10, Format::euro(10)}}));
        // The month does take in the negative price that the ranking leaves out: 550.5 + 1000 + 10
        // + 40 - 20 = 1580.5.
        QCOMPARE(stats.revenueThisMonth(), 1580.5);
    }

    void gainByEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<qint64>>("tuned"); // one job each, on a stock of 150 hp
        QTest::addColumn<Rows>("expected");

        QTest::newRow("one job") << QStringLiteral("2.0 TDI") << QList<qint64>{200}
                                 << Rows{{QStringLiteral("Audi 2.0 TDI"), 50, QStringLiteral("+50 ch · +33 %")}};
        // Gains of 40 and 45 have the mean 42.5, which the value keeps and the text rounds to 43.
        // The percentages 26.7 and 30 have the mean 28.3, shown as 28. The label carries the
        // number of jobs only when there is more than one.
        QTest::newRow("two jobs, rounded half away")
            << QStringLiteral("2.0 TDI") << QList<qint64>{190, 195}
            << Rows{{QStringLiteral("Audi 2.0 TDI (2)"), 42.5, QStringLiteral("+43 ch · +28 %")}};
        // An empty engine and a blank one differ: the first falls back on brand and model, the
        // second counts as an engine and is trimmed away, leaving the brand.
        QTest::newRow("empty engine: display name")
            << QString() << QList<qint64>{180}
            << Rows{{QStringLiteral("Audi A4"), 30, QStringLiteral("+30 ch · +20 %")}};
        QTest::newRow("blank engine: the brand alone") << QStringLiteral(
            "  ") << QList<qint64>{180} << Rows{{QStringLiteral("Audi"), 30, QStringLiteral("+30 ch · +20 %")}};
        // Losses of 8 and 7 hp have the mean -7.5, rounded away from zero to -8. The percentages,
        // -5.33 and -4.67, have the mean -5.
        QTest::newRow("negative mean") << QStringLiteral("1.6") << QList<qint64>{142, 143}
                                       << Rows{{QStringLiteral("Audi 1.6 (2)"), -7.5, QStringLiteral("-8 ch · -5 %")}};
        // A tuned power of zero counts as none, so it gives no row instead of a loss of 150 hp.
        QTest::newRow("no tuned power") << QStringLiteral("1.6") << QList<qint64>{0} << Rows{};
    }

    void gainByEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QList<qint64>, tuned);
        QFETCH(Rows, expected);

        Garage garage;
        const auto vehicle = garage.vehicle(QStringLiteral("Audi"), engine, 150, QStringLiteral("A4"));
        // The jobs are made without a vehicle and joined to it in the next loop. The statistics
        // are built after both loops, so they see the tuned power and the stock power together.
        for (const qint64 power : tuned)
            garage.job({someDay})->setTunedHP(power);
        for (const auto& job : garage.jobs)
            vehicle->appendJob(job);
        QCOMPARE(garage.statistics(someDay).gainByEngine(), expected);
    }

    void gainIsAMeanOfPercentages()
    {
        Garage garage;
        // Two different vehicles with the same brand and engine share one row, which is why its
        // label ends in "(2)".
        garage.job({someDay}, garage.vehicle(QStringLiteral("BMW"), QStringLiteral("N47"), 100))->setTunedHP(150);
        garage.job({someDay}, garage.vehicle(QStringLiteral("BMW"), QStringLiteral("N47"), 200))->setTunedHP(250);
        // A stock power of zero, or none in the line below, gives nothing to take a percentage of,
        // so the N57 has no row at all.
        garage.job({someDay}, garage.vehicle(QStringLiteral("BMW"), QStringLiteral("N57"), 0))->setTunedHP(250);
        garage.job({someDay}, garage.vehicle(QStringLiteral("BMW"), QStringLiteral("N57")))->setTunedHP(250);
        // 50 % and 25 %: the mean of the percentages is 37.5, not the 33 % of the mean gain over the mean stock.
        QCOMPARE(garage.statistics(someDay).gainByEngine(),
            (Rows{{QStringLiteral("BMW N47 (2)"), 50, QStringLiteral("+50 ch · +38 %")}}));
    }

    // A workshop's years of jobs are counted in parts on several threads: every figure of a thousand copies of a
    // small garage is a thousand times that garage's, and the lists keep the newest-first order.
    void aLargeLibraryCountsAsAThousandSmallOnes()
    {
        const auto fill = [](Garage& garage, int copies) {
            // Each copy lies one minute before the last. The farthest is 999 minutes back, at
            // 16:21 on 9 March, so every date below stays in the same month for all copies;
            // otherwise the monthly figures would not be exact multiples.
            for (int copy = 0; copy < copies; ++copy) {
                // A day of the month per copy, and vehicles of their own, so that each part meets them anew.
                const QDateTime day = someDay.addSecs(-60 * copy);
                const auto golf = garage.vehicle(QStringLiteral("volkswagen"), QStringLiteral("2.0 TDI"), 150);
                const auto clio = garage.vehicle(QStringLiteral("Renault"), QString(), 90, QStringLiteral("Clio"));
                garage.job({day, 300.0, true, QStringLiteral("Terminé")}, golf)->setTunedHP(190);
                // Forty days back is the end of January: in this year and in the chart, but not in
                // this month.
                garage.job({day.addDays(-40), 200.0, false, QStringLiteral("En cours")}, golf)->setTunedHP(180);
                // Four hundred days back is February 2025, before the chart begins in April 2025.
                // The job still counts as unpaid, and in the rankings, which have no time limit.
                garage.job({day.addDays(-400), 150.0, false, QStringLiteral("Planifié")}, clio)->setTunedHP(110);
                garage.job({day, 900.0, false, QStringLiteral("Annulé")}, clio);
                const auto done = garage.job({day.addDays(-2), 50.0, true, QStringLiteral("Terminé")}, clio);
                // With both kinds of file this done job is finished, so three of the four active
                // jobs of a copy are to finish.
                for (const FileKind kind : {FileKind::original, FileKind::modified}) {
                    done->appendFile(std::make_shared<TuneFile>(
                        kind, QStringLiteral("f.bin"), QStringLiteral("f.bin"), 1, QStringLiteral("00")));
                }
                done->setService(QStringLiteral("Diagnostic"));
            }
        };
        Garage small;
        fill(small, 1);
        Garage large;
        fill(large, 1000);
        const auto one = small.statistics(someDay);
        const auto all = large.statistics(someDay);

        QCOMPARE(all.jobs().size(), 1000 * one.jobs().size());
        QCOMPARE(all.activeJobs().size(), 1000 * one.activeJobs().size());
        QCOMPARE(all.toFinish().size(), 1000 * one.toFinish().size());
        QCOMPARE(all.jobsThisMonth().size(), 1000 * one.jobsThisMonth().size());
        // Filters the full list in its own order and compares job by job, so parts joined in the
        // wrong order fail here even when the sizes are right.
        QList<std::shared_ptr<Job>> active;
        std::copy_if(all.jobs().begin(), all.jobs().end(), std::back_inserter(active),
            [](const auto& job) { return job->jobStatus() != JobStatus::cancelled; });
        QCOMPARE(all.activeJobs(), active);
        // One copy gives 300 + 50 = 350 for the month, 550 for the year with the 200 of January,
        // and 200 + 150 = 350 unpaid. The cancelled 900 is in none of them.
        QCOMPARE(all.revenueThisMonth(), 1000 * one.revenueThisMonth());
        QCOMPARE(all.revenueThisYear(), 1000 * one.revenueThisYear());
        QCOMPARE(all.unpaid(), 1000 * one.unpaid());
        for (qsizetype month = 0; month < 12; ++month) {
            QCOMPARE(all.monthlyRevenue().at(month).paid, 1000 * one.monthlyRevenue().at(month).paid);
            QCOMPARE(all.monthlyRevenue().at(month).unpaid, 1000 * one.monthlyRevenue().at(month).unpaid);
        }
        // Both brands have two active jobs per copy, so the tie is settled by label. This total
        // only comes out when the counts of a brand are added up across the parts.
        QCOMPARE(all.topBrands(),
            (Rows{{QStringLiteral("Renault"), 2000, QStringLiteral("2000")},
                {QStringLiteral("Volkswagen"), 2000, QStringLiteral("2000")}}));
        // Jobs whose service was never set carry "Reprogrammation moteur": 300 + 200 + 150 is 650
        // per copy.
        QCOMPARE(all.revenueByService(),
            (Rows{{QStringLiteral("Reprogrammation moteur"), 650000, Format::euro(650000)},
                {QStringLiteral("Diagnostic"), 50000, Format::euro(50000)}}));
        // The Golf gains 40 and 30 hp, a mean of 35, and 26.7 % and 20 %, a mean of 23.3. The Clio
        // counts one job per copy, as its finished one has no tuned power. The brand is shown as
        // it was typed, not capitalised as in topBrands().
        QCOMPARE(all.gainByEngine(),
            (Rows{{QStringLiteral("volkswagen 2.0 TDI (2000)"), 35, QStringLiteral("+35 ch · +23 %")},
                {QStringLiteral("Renault Clio (1000)"), 20, QStringLiteral("+20 ch · +22 %")}}));
    }

    void capitalised_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("expected");
        // A hyphen does not begin a new word, so the B becomes small. White space does, and the
        // tab in the next row is kept as it is.
        QTest::newRow("capitals") << QStringLiteral("MERCEDES-BENZ") << QStringLiteral("Mercedes-benz");
        QTest::newRow("words") << QStringLiteral("alfa\tROMEO") << QStringLiteral("Alfa\tRomeo");
        QTest::newRow("accent") << QStringLiteral("ŠKODA") << QStringLiteral("Škoda");
        // The first character of a word is the one raised, even when it is a digit; the letter
        // after it stays small.
        QTest::newRow("digit first") << QStringLiteral("2cv") << QStringLiteral("2cv");
    }

    void capitalised()
    {
        QFETCH(QString, brand);
        QFETCH(QString, expected);
        QCOMPARE(DashboardStatistics::capitalised(brand), expected);
    }
};

QTEST_GUILESS_MAIN(tst_DashboardStatistics)
#include "tst_DashboardStatistics.moc"

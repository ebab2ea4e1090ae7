/*
 * Checks that the weeks of jobs read through the context equal those found by going over every
 * job, in content and in order. compareWeeks does the comparison for a run of weeks around the
 * reference date. The main test compares once before a change, so that the index exists by then,
 * and again after it; the other test asks a freshly reopened store. The time zone is state of the
 * whole process: it must be Brussels at the start, and cleanup puts it back after each test.
 */
#include "TempLibrary.h"
#include "TestZone.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/AgendaWeek.h"
#include "queries/JobsByDate.h"

#include <QTest>

#include <algorithm>

namespace {

// Thursday 26 March 2026, in the week after the spring change of time.
const QDateTime reference(QDate(2026, 3, 26), QTime(9, 0));

// The job gets its date and name before it is inserted. The pointer is returned so that a test can
// move or delete the job later.
std::shared_ptr<Job> addJob(ModelContext& context, const QDateTime& date, const QString& name)
{
    auto job = std::make_shared<Job>();
    job->setDate(date);
    job->setService(name);
    context.insert(job);
    return job;
}

// Keeps the order of the jobs, so comparing two such lists checks order as well as content. The
// tests give each job its own name, without which a swap could go unseen.
QStringList names(const QList<std::shared_ptr<Job>>& jobs)
{
    QStringList result;
    for (const auto& job : jobs)
        result << job->service();
    return result;
}

// The week's jobs as one pass over every job of the context finds them, in the order the agenda shows them.
QStringList looked(const ModelContext& context, const QDateTime& week)
{
    QList<std::shared_ptr<Job>> jobs = AgendaWeek::jobsOfWeek(context.fetch<Job>(), week);
    // Only dates are compared and the sort is stable, so jobs at the same instant keep the order
    // they were found in. The index has to give them in that order too.
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->date() < b->date(); });
    return names(jobs);
}

// The weeks around the reference, each read from the kept index and by the pass over every job.
void compareWeeks(ModelContext& context)
{
    // Starts five weeks before the reference week and ends six after it, 12 weeks in all, so a job
    // is also looked for in the weeks it has left.
    const QDateTime first = AgendaWeek::startOfWeek(reference.addDays(-35));
    for (QDateTime week = first; week < reference.addDays(42); week = AgendaWeek::end(week)) {
        const QStringList kept = names(AgendaWeek::jobsOfWeek(context, week));
        const QStringList plain = looked(context, week);
        QVERIFY2(kept == plain,
            qPrintable(week.toString(Qt::ISODate) + u' ' + kept.join(u',') + QStringLiteral(" instead of ")
                + plain.join(u',')));
    }
}

} // namespace

class tst_JobsByDate : public QObject {
    Q_OBJECT

private slots:
    // TZ has to be set before the program starts; if this fails, QTest runs none of the tests.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Brussels")); }
    // Runs after every data row, also one that returned early, so an unset zone does not reach the
    // next row.
    void cleanup() { setZone("Europe/Brussels"); }

    // Whatever happens to the jobs once the index is made, each week reads the jobs a pass over every job finds, in
    // the same order.
    void followsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("zoneUnset");
        for (const bool unset : {false, true}) {
            const char* zone = unset ? ", TZ unset" : "";
            for (const char* change : {"inserted", "inserted at the same instant", "moved to another week",
                     "moved across midnight into the next week", "moved back a minute before the week",
                     "moved to another day", "deleted", "deleted with its vehicle", "deleted then another inserted",
                     "inserted then deleted", "date cleared", "changed but not moved", "many moved"}) {
                // 13 changes in two zones make 26 rows. The text also picks the branch in the
                // test, where a text that no branch names runs as "many moved".
                QTest::addRow("%s%s", change, zone) << QString::fromLatin1(change) << unset;
            }
        }
    }

    void followsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, zoneUnset);
        // Comes before the library is opened and the jobs are dated, so that both happen in the
        // row's zone.
        if (zoneUnset)
            setZone(QByteArray());
        TempLibrary library;
        QVERIFY(library.isValid());
        ModelContext& context = library.context();
        auto vehicle = std::make_shared<Vehicle>();
        context.insert(vehicle);
        const QDateTime monday = AgendaWeek::startOfWeek(reference);
        QList<std::shared_ptr<Job>> jobs;
        // jobs[i] lies i - 20 days from monday: jobs[20] is on monday itself and jobs[3] is 17
        // days before it.
        for (int day = -20; day < 20; ++day) {
            auto job
                = addJob(context, monday.addDays(day).addSecs(9 * 3600 + day * 60), QStringLiteral("job %1").arg(day));
            // 13 of the 40 jobs, from day -18 to day 18, hang on the vehicle, so removing it
            // concerns weeks before, in and after the reference week.
            if (day % 3 == 0)
                vehicle->appendJob(job);
            jobs << job;
        }
        const auto sunday = addJob(context, monday.addDays(6).addSecs(23 * 3600 + 30 * 60), QStringLiteral("sunday"));
        // Lies exactly on the first instant of the week, to test its lower bound.
        const auto midnight = addJob(context, monday, QStringLiteral("midnight"));
        // This first read must come before the change: otherwise the index would be made from the
        // changed jobs and would have nothing to follow.
        compareWeeks(context);
        // A failing QVERIFY2 leaves only compareWeeks, so the test has to stop itself.
        if (QTest::currentTestFailed())
            return;

        if (change == QLatin1String("inserted")) {
            addJob(context, reference, QStringLiteral("new"));
        } else if (change == QLatin1String("inserted at the same instant")) {
            // Two jobs now share one instant, and on monday's midnight two more, so the order
            // among equals is compared.
            addJob(context, jobs[22]->date(), QStringLiteral("twin"));
            addJob(context, monday, QStringLiteral("another midnight"));
        } else if (change == QLatin1String("moved to another week")) {
            jobs[20]->setDate(jobs[20]->date().addDays(9));
            jobs[3]->setDate(reference);
        } else if (change == QLatin1String("moved across midnight into the next week")) {
            sunday->setDate(sunday->date().addSecs(3600));
        } else if (change == QLatin1String("moved back a minute before the week")) {
            midnight->setDate(midnight->date().addSecs(-60));
        } else if (change == QLatin1String("moved to another day")) {
            jobs[21]->setDate(jobs[21]->date().addDays(2).addSecs(-3600));
        } else if (change == QLatin1String("deleted")) {
            context.remove(jobs[22]);
            context.remove(midnight);
        } else if (change == QLatin1String("deleted with its vehicle")) {
            context.remove(vehicle);
        } else if (change == QLatin1String("deleted then another inserted")) {
            context.remove(jobs[23]);
            // Drops the list's own hold on the removed job, so the next one made may even get the
            // same address.
            jobs[23].reset();
            addJob(context, reference.addDays(-1), QStringLiteral("after"));
        } else if (change == QLatin1String("inserted then deleted")) {
            // No week is read between the insertion and the removal.
            context.remove(addJob(context, reference, QStringLiteral("gone")));
        } else if (change == QLatin1String("date cleared")) {
            // The job stays in the context with an invalid date, and both ways of reading must
            // treat it alike.
            jobs[22]->setDate(QDateTime());
        } else if (change == QLatin1String("changed but not moved")) {
            // names reads the service, so the new name must show at the old place.
            jobs[22]->setService(QStringLiteral("renamed"));
            jobs[22]->setPrice(120);
        } else {
            // More than the index looks at again before folding them back into its order.
            for (int i = 0; i < 700; ++i)
                addJob(context, monday.addSecs(i * 5000), QStringLiteral("added %1").arg(i));
            // jobs[i] lies on day i - 20 and moves back i days, so these 20 jobs all land on day
            // -20.
            for (int i = 0; i < 40; i += 2)
                jobs[i]->setDate(jobs[i]->date().addDays(-i));
        }
        compareWeeks(context);
        if (QTest::currentTestFailed())
            return;
        // Changed again once read.
        jobs[24]->setDate(jobs[24]->date().addDays(-7));
        // No branch above removes jobs[24]: it lies on day 4, which is no multiple of 3, so it
        // does not hang on the vehicle either.
        compareWeeks(context);
        if (QTest::currentTestFailed())
            return;
    }

    // Made from the store's jobs when it is first asked for, in any order of their dates.
    void madeFromTheStore()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        ModelContext& context = library.context();
        const QDateTime monday = AgendaWeek::startOfWeek(reference);
        // 37 and 60 share no factor, so the days jump about (-30, 7, -16, ...) yet cover all 60.
        // Jobs i and i + 60 get the same day and hour, so each instant holds five jobs.
        for (int i = 0; i < 300; ++i)
            addJob(
                context, monday.addDays((i * 37) % 60 - 30).addSecs((i % 5) * 3600), QStringLiteral("job %1").arg(i));
        QVERIFY(context.save());
        // The path is read before the library closes, and the library closes before the same
        // folder is opened again.
        const QString folder = library.folder();
        library.close();
        auto reopened = ModelContext::open(folder);
        QVERIFY(reopened);
        compareWeeks(**reopened);
        // Two empty lists would also compare equal, so this makes sure that the reopened store has
        // jobs in the week.
        QVERIFY(!names(AgendaWeek::jobsOfWeek(**reopened, monday)).isEmpty());
    }
};

QTEST_MAIN(tst_JobsByDate)
#include "tst_JobsByDate.moc"

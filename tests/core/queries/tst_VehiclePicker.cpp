/*
 * Checks which vehicles the picker offers and in what order, against a store opened in a temporary
 * folder. A test fills the store through Library, delivers the queued calls, builds a model from
 * the context and compares the brands of the hits. After a later edit to a job or an owner, the
 * queued calls are delivered again before the hits are read. Brands serve as labels, so a failed
 * comparison shows which vehicle is out of place.
 */
#include "TestStore.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"
#include "queries/VehiclePicker.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed moment, so the expected orders do not depend on the day the tests run.
const QDateTime today(QDate(2026, 6, 15), QTime(10, 0));

struct Library {
    // Declared before the context, which needs its path to open. Members are destroyed in reverse
    // order, so the context goes before the folder is deleted.
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());

    // The jobs are appended after the insertion, to a vehicle the context already has. Without
    // jobDates the creation date is all the vehicle has to be ranked by.
    std::shared_ptr<Vehicle> add(const QString& brand, const QDateTime& created, const QList<QDateTime>& jobDates = {})
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(brand);
        vehicle->setCreatedAt(created);
        context->insert(vehicle);
        for (const QDateTime& date : jobDates) {
            auto job = std::make_shared<Job>();
            job->setDate(date);
            vehicle->appendJob(job);
        }
        return vehicle;
    }

    // A test slot runs without returning to the event loop, so queued calls would wait until it
    // ends. The null receiver means those of every object in this thread.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
};

// Keeps the order of the hits, so comparing the result checks the ranking as well as the
// selection.
QStringList brands(const QList<std::shared_ptr<Vehicle>>& vehicles)
{
    QStringList names;
    for (const auto& vehicle : vehicles)
        names << vehicle->brand();
    return names;
}

} // namespace

class TestVehiclePicker : public QObject {
    Q_OBJECT

private slots:
    // The latest job, future ones included, else the vehicle's creation; equal moments keep the store's order, and a
    // job moved in time moves its vehicle.
    void lastActivity()
    {
        Library l;
        // The latest job is second here and first in NextMonth, so taking simply the first or the
        // last job would fail one of them.
        l.add("Yesterday", today.addDays(-30), {today.addDays(-400), today.addDays(-1)});
        l.add("Created", today.addDays(-2));
        l.add("Tie A", today.addDays(-100), {today.addDays(-10)});
        l.add("NextMonth", today.addDays(-900), {today.addMonths(1), today.addDays(-800)});
        // Its creation equals the date of Tie A's job, ten days back. Tie A was added first and so
        // stays ahead.
        l.add("Tie B", today.addDays(-10));
        const auto old = l.add("Old", today.addDays(-2000));
        Library::settle();
        QCOMPARE(VehiclePicker::lastActivity(*old), today.addDays(-2000));
        const auto model = VehiclePicker::makeModel(*l.context);
        QCOMPARE(brands(VehiclePicker::hits(*model)),
            QStringList({"NextMonth", "Yesterday", "Created", "Tie A", "Tie B", "Old"}));

        auto job = std::make_shared<Job>();
        job->setDate(today);
        // Old goes from 2000 days back to today: past Yesterday at one day back, but still behind
        // NextMonth. The model is the one built before the edit.
        old->appendJob(job);
        Library::settle();
        QCOMPARE(brands(VehiclePicker::hits(*model)).mid(0, 2), QStringList({"NextMonth", "Old"}));
        job->setDate(today.addYears(1));
        Library::settle();
        QCOMPARE(brands(VehiclePicker::hits(*model)).first(), QStringLiteral("Old"));
    }

    // The picker opened again reads the keys the last one kept, but not for a vehicle whose job moved or whose owner
    // was renamed in between.
    void openedAgainAfterEdits()
    {
        Library l;
        l.add("Recent", today.addDays(-30), {today.addDays(-1)});
        const auto old = l.add("Old", today.addDays(-2000), {today.addDays(-1500)});
        auto owner = std::make_shared<Client>();
        owner->setLastName(QStringLiteral("Peeters"));
        l.context->insert(owner);
        owner->appendVehicle(old);
        Library::settle();
        {
            // The inner scope ends this model before the edits below, so no open model is there to
            // follow them.
            const auto first = VehiclePicker::makeModel(*l.context);
            first->setQuery(QStringLiteral("peeters"));
            QCOMPARE(brands(VehiclePicker::hits(*first)), QStringList{"Old"});
            first->setQuery(QString());
            QCOMPARE(brands(VehiclePicker::hits(*first)), QStringList({"Recent", "Old"}));
        }

        // From 1500 days back to today, which puts Old ahead of Recent and its job of yesterday.
        old->jobs().first()->setDate(today);
        owner->setLastName(QStringLiteral("Janssens"));
        Library::settle();
        const auto again = VehiclePicker::makeModel(*l.context);
        QCOMPARE(brands(VehiclePicker::hits(*again)), QStringList({"Old", "Recent"}));
        again->setQuery(QStringLiteral("janssens"));
        QCOMPARE(brands(VehiclePicker::hits(*again)), QStringList{"Old"});
        // The former name must stop matching, not just the new one start to.
        again->setQuery(QStringLiteral("peeters"));
        QVERIFY(VehiclePicker::hits(*again).isEmpty());
    }

    // 61 matches show the 60 most recently active; blanks list everything; the search covers name, engine, plate,
    // VIN and owner, with the compact fallback, but not the control units.
    void hits()
    {
        Library l;
        // Golf 0 is the least recent of the 61, so it is the one the limit drops: the hits run
        // from Golf 60 down to Golf 1.
        for (int i = 0; i < 61; ++i)
            l.add(QStringLiteral("Golf %1").arg(i), today.addDays(i));
        // The least recent of the 62 vehicles, outside the first 60. Finding it below shows that
        // the limit applies to the matches, not to the vehicles searched.
        const auto tuned = l.add(QStringLiteral("Škoda"), today.addDays(-5000));
        tuned->setPlate(QStringLiteral("1-ABC-234"));
        tuned->setEcu(QStringLiteral("EDC17C64"));
        tuned->setTcu(QStringLiteral("DQ250"));
        auto owner = std::make_shared<Client>();
        owner->setLastName(QStringLiteral("Peeters"));
        l.context->insert(owner);
        owner->appendVehicle(tuned);
        Library::settle();
        const auto model = VehiclePicker::makeModel(*l.context);

        model->setQuery(QStringLiteral("golf"));
        auto found = VehiclePicker::hits(*model);
        QCOMPARE(found.size(), 60);
        QCOMPARE(found.first()->brand(), QStringLiteral("Golf 60"));
        QCOMPARE(found.last()->brand(), QStringLiteral("Golf 1"));

        model->setQuery(QStringLiteral("  \t "));
        QCOMPARE(VehiclePicker::hits(*model).size(), 60);

        // In turn: no accent or capital, the plate without its hyphens, the owner, the plate in
        // lower case, and a lone hyphen, which is searched for and not taken as a blank query.
        for (const char* query : {"skoda", "1abc", "peeters", "1-abc-234", "-"}) {
            model->setQuery(QString::fromUtf8(query));
            QCOMPARE(brands(VehiclePicker::hits(*model)), QStringList{QStringLiteral("Škoda")});
        }
        for (const char* query : {"edc17", "dq250"}) {
            model->setQuery(QString::fromUtf8(query));
            QVERIFY2(VehiclePicker::hits(*model).isEmpty(), query);
        }
        // The vehicle list does search the control units.
        QVERIFY(VehicleList::searchText(*tuned).contains(QStringLiteral("EDC17")));
        QVERIFY(!VehiclePicker::searchText(*tuned).contains(QStringLiteral("EDC17")));
    }
};

QTEST_GUILESS_MAIN(TestVehiclePicker)
#include "tst_VehiclePicker.moc"

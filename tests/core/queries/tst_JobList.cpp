/*
 * Checks how JobList matches a job against a status and a search, which texts it gives for a row,
 * and how its live model follows edits. All tests but the last link a job, a vehicle and a client
 * in memory through Fixture and call JobList's functions on them directly. The last one opens a
 * store in a temporary folder, edits the records there and lets the event loop run before it reads
 * the changed rows.
 */
#include "TestStore.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/JobList.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A job with the record's defaults ("Reprogrammation moteur", "Stage 1") on a vehicle of a client, both optional.
struct Fixture {
    // All three records exist whatever the flags say; the flags decide only the links, so a record
    // may be there without the job knowing it.
    std::shared_ptr<Client> owner = std::make_shared<Client>();
    std::shared_ptr<Vehicle> vehicle = std::make_shared<Vehicle>();
    std::shared_ptr<Job> job = std::make_shared<Job>();

    // The owner hangs on the vehicle, so withOwner counts only together with withVehicle:
    // Fixture(false) leaves the job alone although withOwner is true.
    Fixture(bool withVehicle = true, bool withOwner = true)
    {
        if (withVehicle) {
            vehicle->appendJob(job);
            if (withOwner)
                owner->appendVehicle(vehicle);
        }
    }
};

} // namespace

class tst_JobList : public QObject {
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status"); // -1: all statuses
        QTest::addColumn<bool>("listed");

        QTest::newRow("empty query") << QString() << -1 << true;
        // The searched text holds no tab, so this row passes only because the blanks are trimmed
        // away and an empty search is left.
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << -1 << true;
        // The fixture's job is planned, and a search that trims to nothing does not lift the
        // status filter.
        QTest::newRow("blanks only, other status") << QStringLiteral("  ") << int(JobStatus::done) << false;
        // "moteur" ends the first field and "Stage 1" is the next, so the match runs over the
        // space that joins them.
        QTest::newRow("across two fields") << QStringLiteral("moteur stage") << -1 << true;
        // The ECU is the last vehicle field and the owner's first name comes right after it.
        QTest::newRow("lower case without accents") << QStringLiteral("edc17c60 helene") << -1 << true;
        QTest::newRow("capitals and accents") << QStringLiteral("HÉLÈNE") << -1 << true;
        // The stored word has no accent here: the query is folded as well as the text.
        QTest::newRow("capitals and accents the other way") << QStringLiteral("RÉPROGRAMMATION") << -1 << true;
        QTest::newRow("plate") << QStringLiteral("1-abc") << -1 << true;
        QTest::newRow("vin") << QStringLiteral("vf3") << -1 << true;
        QTest::newRow("ecu") << QStringLiteral("edc17") << -1 << true;
        // The query is looked for as one phrase; both words are in the text, but not in this
        // order.
        QTest::newRow("words in another order") << QStringLiteral("stage moteur") << -1 << false;
        QTest::newRow("status and search") << QStringLiteral("peugeot") << int(JobStatus::planned) << true;
        QTest::newRow("search passes, status does not")
            << QStringLiteral("peugeot") << int(JobStatus::inProgress) << false;
        // Unlike the tab above, the line break stays in the query, and no field contains one.
        QTest::newRow("line break is no blank") << QStringLiteral("peugeot\n") << -1 << false;
        QTest::newRow("absent text") << QStringLiteral("renault") << -1 << false;
    }

    // Status and search together; the search runs across the joined fields, case and accents aside both ways.
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(bool, listed);
        Fixture f;
        f.owner->setFirstName(QStringLiteral("Hélène"));
        f.owner->setLastName(QStringLiteral("Dubois"));
        f.vehicle->setBrand(QStringLiteral("Peugeot"));
        f.vehicle->setModel(QStringLiteral("308"));
        f.vehicle->setPlate(QStringLiteral("1-ABC-234"));
        f.vehicle->setVin(QStringLiteral("VF3ABC"));
        f.vehicle->setEcu(QStringLiteral("EDC17C60"));
        // A status of nullopt leaves the search alone to decide. Only numbers from 0 up are cast
        // back, which relies on JobStatus having no negative value.
        const std::optional<JobStatus> chosen
            = status < 0 ? std::nullopt : std::optional<JobStatus>(static_cast<JobStatus>(status));
        QCOMPARE(JobList::matches(*f.job, chosen, query), listed);
    }

    // The joined text keeps empty fields, so a vehicle without plate, VIN and ECU leaves spaces between its name and
    // its owner; names that are missing read as the records' own defaults.
    void searchTextOfMissingParts()
    {
        Fixture bare;
        // Four spaces stand before "Nouveau client": one each ahead of the empty plate, VIN and
        // ECU, and one ahead of the owner.
        QCOMPARE(JobList::searchText(*bare.job),
            QStringLiteral("Reprogrammation moteur Stage 1 Nouveau véhicule    Nouveau client"));
        QVERIFY(JobList::matches(*bare.job, std::nullopt, QStringLiteral("nouveau vehicule")));
        QVERIFY(JobList::matches(*bare.job, std::nullopt, QStringLiteral("NOUVEAU CLIENT")));

        Fixture alone(false);
        // Without a vehicle there are no default names either; the five spaces are the joints
        // before name, plate, VIN, ECU and owner, all empty.
        QCOMPARE(JobList::searchText(*alone.job), QStringLiteral("Reprogrammation moteur Stage 1     "));
        QVERIFY(JobList::matches(*alone.job, std::nullopt, QStringLiteral("stage 1")));
        QVERIFY(!JobList::matches(*alone.job, std::nullopt, QStringLiteral("nouveau")));
    }

    // A status text that is none of the four counts as planned for the filter.
    void unknownStatusIsPlanned()
    {
        Fixture f;
        // setStatus takes text, so a job can hold a word that no JobStatus stands for. The empty
        // searches below leave the status alone to decide.
        f.job->setStatus(QStringLiteral("Bientôt"));
        QVERIFY(JobList::matches(*f.job, JobStatus::planned, QString()));
        QVERIFY(!JobList::matches(*f.job, JobStatus::done, QString()));
    }

    // The row's texts: vehicle and owner lines with their missing parts, the price only when set (0 included).
    void rowTexts()
    {
        Fixture f;
        f.owner->setFirstName(QStringLiteral("Ann"));
        f.owner->setLastName(QStringLiteral("Aerts"));
        f.vehicle->setPlate(QStringLiteral("1-abc-234"));
        // Only the plate is set; it does not stand in for the missing brand and model.
        QCOMPARE(JobList::vehicleName(*f.job), QStringLiteral("Nouveau véhicule"));
        QCOMPARE(JobList::ownerLine(*f.job), QStringLiteral("Ann Aerts · 1-ABC-234"));

        Fixture noOwner(true, false);
        // With neither an owner nor a plate the line is empty, without a lone separator.
        QCOMPARE(JobList::ownerLine(*noOwner.job), QString());
        Fixture noVehicle(false);
        // A job without a vehicle gets a dash, while a vehicle without a name gets the default
        // words.
        QCOMPARE(JobList::vehicleName(*noVehicle.job), QStringLiteral("—"));
        QCOMPARE(JobList::ownerLine(*noVehicle.job), QString());

        QCOMPARE(JobList::priceText(*f.job), std::nullopt);
        f.job->setPrice(0.0);
        // The decimal comma and the no-break space before the euro sign are part of the expected
        // text; an ordinary space would fail.
        QCOMPARE(JobList::priceText(*f.job), std::optional<QString>(QStringLiteral("0,00\u00A0€")));
        QCOMPARE(JobList::priceHelp(*f.job), QStringLiteral("À payer"));
        f.job->setPaid(true);
        QCOMPARE(JobList::priceHelp(*f.job), QStringLiteral("Payé"));

        f.job->setDate(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        // The day is written in the digits of the given locale, so 5 becomes "٥" for Egypt.
        // monthText takes no locale and gives French capitals with a two-digit year.
        QCOMPARE(JobList::dayText(*f.job, QLocale(QLocale::French, QLocale::Belgium)), QStringLiteral("5"));
        QCOMPARE(JobList::dayText(*f.job, QLocale(QLocale::Arabic, QLocale::Egypt)), QStringLiteral("٥"));
        QCOMPARE(JobList::monthText(*f.job), QStringLiteral("DÉC. 26"));
    }

    // The live list: newest first, the status filter and the search together, the rows following edits of the
    // job's vehicle and owner.
    void liveModel()
    {
        // Declared before the context, so it is destroyed after it and the folder outlasts the
        // open store.
        QTemporaryDir folder;
        auto context = TestStore::open(folder.path());
        QVERIFY(context);
        auto owner = std::make_shared<Client>();
        owner->setLastName(QStringLiteral("Dubois"));
        // Only the owner is inserted. The vehicle and the jobs must enter the context through
        // their links to it, or the count of 3 below fails.
        context->insert(owner);
        auto vehicle = std::make_shared<Vehicle>();
        owner->appendVehicle(vehicle);
        QList<std::shared_ptr<Job>> jobs;
        for (int day = 1; day <= 3; ++day) {
            auto job = std::make_shared<Job>();
            job->setDate(QDateTime(QDate(2026, 3, day), QTime(9, 0)));
            vehicle->appendJob(job);
            jobs << job;
        }
        // jobs[0] to jobs[2] date from 1 to 3 March, so newest first puts jobs[2] in row 0. Only
        // jobs[1] is done.
        jobs[1]->setStatus(rawText(JobStatus::done));
        const auto model = JobList::makeModel(*context);
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->at<Job>(0), jobs[2]);
        QCOMPARE(model->at<Job>(2), jobs[0]);

        // The filter and the query must take effect at once: the rows are read without running the
        // event loop, unlike after an edit of a record.
        JobList::setStatusFilter(*model, JobStatus::done);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->at<Job>(0), jobs[1]);
        model->setQuery(QStringLiteral("martin"));
        QCOMPARE(model->rowCount(), 0);
        // The new name makes all three jobs match "martin", yet one row shows because the status
        // filter is still set.
        owner->setLastName(QStringLiteral("Martin"));
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), 1);

        // The query stays when the status filter goes; the three rows all match through their
        // common owner.
        JobList::setStatusFilter(*model, std::nullopt);
        QCOMPARE(model->rowCount(), 3);
        // The oldest job becomes the newest, so an edit has to reorder the rows and not only
        // refresh them.
        jobs[0]->setDate(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        QCoreApplication::processEvents();
        QCOMPARE(model->at<Job>(0), jobs[0]);

        QCOMPARE(JobList::emptyText(true), QStringLiteral("Aucun résultat"));
        QCOMPARE(JobList::emptyText(false), QStringLiteral("Créez une intervention depuis la fiche d'un client"));
    }
};

QTEST_GUILESS_MAIN(tst_JobList)
#include "tst_JobList.moc"

/*
 * Checks what the model records compute and hold: default values, derived names, sums and paths,
 * the reading of raw texts as enum values, and files and jobs reached through links. Tests of
 * plain behaviour keep their records in memory; optional job numbers, billing settings and
 * document parties use a TestStore, and values that must survive go through a save and a reopen. A
 * slot ending in _data fills a table, and the slot of the same name runs once per row, reading the
 * columns by name. noon, makeFile and jobAt supply fixed dates, so the sorted results don't depend
 * on the clock.
 */
#include "TestStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>

namespace {

// The kind text doubles as the original name, so namesOf shows which files a call returned. The
// record is built as FileKind::other and then given the raw text, which allows a text that names
// no kind, such as Photo.
std::shared_ptr<TuneFile> makeFile(const QString& kindRaw, const QDateTime& addedAt)
{
    auto file = std::make_shared<TuneFile>(FileKind::other, kindRaw, QString(), 0, QString());
    file->setKindRaw(kindRaw);
    file->setAddedAt(addedAt);
    return file;
}

// Shared reference time, in local time as no zone is given. Tests add seconds or days to it to get
// a known order.
const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0));

// The notes serve as a label, by which notesOf tells jobs of the same date apart.
std::shared_ptr<Job> jobAt(const QDateTime& date, const QString& notes = {})
{
    auto job = std::make_shared<Job>();
    job->setDate(date);
    job->setNotes(notes);
    return job;
}

// Keeps the order of the list, so comparing the result checks the order as well as the content.
QStringList notesOf(const QList<std::shared_ptr<Job>>& jobs)
{
    QStringList notes;
    for (const auto& job : jobs)
        notes << job->notes();
    return notes;
}

// Files from makeFile carry their kind text as name, so two of the same kind look alike here; a
// test that must tell them apart reads addedAt too.
QStringList namesOf(const QList<std::shared_ptr<TuneFile>>& files)
{
    QStringList names;
    for (const auto& file : files)
        names << file->originalName();
    return names;
}

} // namespace

// Holds no state between slots: each test, and each row of a table, starts from newly built
// records.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Names come before the company, and the company before the fixed text. The full name is
    // trimmed but the initials are taken from the untrimmed field: "  Anne" gives "Anne" and a
    // space. A company is shown with its spaces, so its initial is a space as well.
    void clientNames_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("initials");
        QTest::newRow("both names") << "jean"
                                    << "dupont"
                                    << "Garage"
                                    << "jean dupont"
                                    << "JD";
        QTest::newRow("leading spaces") << "  Anne"
                                        << ""
                                        << ""
                                        << "Anne"
                                        << " ";
        QTest::newRow("last name only") << ""
                                        << "Martin"
                                        << ""
                                        << "Martin"
                                        << "M";
        QTest::newRow("company with spaces") << ""
                                             << ""
                                             << " Garage du Nord "
                                             << " Garage du Nord "
                                             << " ";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "Nouveau client"
                                 << "N";
        // The first name begins with e and a separate combining accent, two code units for one
        // visible letter. The initial must keep both and become upper case, so cutting after one
        // unit would lose the accent. The é of the last name is a single unit.
        QTest::newRow("combining accent") << "e\u0301lodie"
                                          << "\u00e9mile"
                                          << ""
                                          << "e\u0301lodie \u00e9mile"
                                          << "E\u0301\u00c9";
    }

    void clientNames()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        QFETCH(QString, company);
        Client client;
        client.setFirstName(firstName);
        client.setLastName(lastName);
        client.setCompany(company);
        // QTEST compares with the value that the current row holds in the named column.
        QTEST(client.fullName(), "fullName");
        QTEST(client.initials(), "initials");
    }

    // The address has up to three lines: street, postal code with city, country. An empty part
    // leaves neither a blank line nor a stray space, so a postal code alone gives just "4000" and
    // an empty client an empty text.
    void clientAddress_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("address");
        QTest::newRow("new client") << ""
                                    << ""
                                    << ""
                                    << "Belgique"
                                    << "Belgique";
        QTest::newRow("complete") << "Rue Haute 1"
                                  << "1000"
                                  << "Bruxelles"
                                  << "Belgique"
                                  << "Rue Haute 1\n1000 Bruxelles\nBelgique";
        QTest::newRow("postal code alone") << ""
                                           << "4000"
                                           << ""
                                           << ""
                                           << "4000";
        QTest::newRow("city alone") << "Rue"
                                    << ""
                                    << "Liège"
                                    << ""
                                    << "Rue\nLiège";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
    }

    void clientAddress()
    {
        QFETCH(QString, street);
        QFETCH(QString, postalCode);
        QFETCH(QString, city);
        QFETCH(QString, country);
        Client client;
        client.setStreet(street);
        client.setPostalCode(postalCode);
        client.setCity(city);
        client.setCountry(country);
        QTEST(client.fullAddress(), "address");
        // The same address seen through a party made from the client: joined with line breaks, its
        // lines must give the same text, so the two formats can't drift apart.
        QCOMPARE(PartyInfo::fromClient(client).addressLines().join(u'\n'), client.fullAddress());
    }

    // Fields are copied as they stand. The emptied country must stay empty, although a PartyInfo
    // built on its own starts with Belgique.
    void partyFromClientCopiesTheClientAsItIs()
    {
        Client client;
        client.setFirstName(QStringLiteral("Anne"));
        client.setCompany(QStringLiteral("Garage"));
        client.setCountry(QString());
        client.setVatNumber(QStringLiteral("BE0123"));
        client.setEmail(QStringLiteral("a@b.be"));
        client.setPhone(QStringLiteral("04"));
        const PartyInfo party = PartyInfo::fromClient(client);
        QCOMPARE(party.name, QStringLiteral("Anne"));
        QCOMPARE(party.company, QStringLiteral("Garage"));
        QCOMPARE(party.country, QString());
        QCOMPARE(party.vatNumber, QStringLiteral("BE0123"));
        QCOMPARE(party.email, QStringLiteral("a@b.be"));
        QCOMPARE(party.phone, QStringLiteral("04"));
        QVERIFY(party.iban.isEmpty() && party.bic.isEmpty() && party.website.isEmpty());
    }

    // Sums over the links from client to vehicles to jobs. The three jobs cost 100, nothing stated
    // and 250.5: the unpriced one counts as a job and adds nothing, so the revenue is 100 + 250.5
    // = 350.5.
    void clientJobsRevenueAndDocuments()
    {
        auto client = std::make_shared<Client>();
        auto first = std::make_shared<Vehicle>();
        auto second = std::make_shared<Vehicle>();
        client->appendVehicle(first);
        client->appendVehicle(second);
        // The first element names std::pair and so fixes the type for the braced elements after
        // it.
        for (const auto& [vehicle, price] : {std::pair{first, std::optional(100.0)}, {first, std::optional<double>()},
                 {second, std::optional(250.5)}}) {
            auto job = std::make_shared<Job>();
            job->setPrice(price);
            vehicle->appendJob(job);
        }
        QCOMPARE(client->jobs().size(), 3);
        // Jobs come vehicle by vehicle, in the order of the client's list, so the last one is that
        // of the second vehicle.
        QCOMPARE(client->jobs().last(), second->jobs().first());
        QCOMPARE(client->totalRevenue(), 350.5);
        QCOMPARE(Client().totalRevenue(), 0.0);

        // Neither document has its status set. The unnumbered draft leaves the client without
        // issued documents; the credit note, which has a number, changes that.
        auto draft = std::make_shared<BillingDocument>(DocumentKind::invoice);
        client->appendDocument(draft);
        QVERIFY(!client->hasIssuedDocuments());
        auto credit = std::make_shared<BillingDocument>(DocumentKind::credit);
        credit->setNumber(QStringLiteral("NC2026-0001"));
        credit->setClient(client);
        QVERIFY(client->hasIssuedDocuments());
    }

    // The search looks at the name written first then last, the city, and the ECU and chassis
    // number of the vehicles, ignoring case and accents. Swapped names find nothing, and a query
    // of blanks matches.
    void clientSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("spaces only") << " \t " << true;
        QTest::newRow("without accents") << "jose" << true;
        QTest::newRow("upper case") << "GARCÍA" << true;
        QTest::newRow("first then last name") << "José García" << true;
        QTest::newRow("last then first name") << "García José" << false;
        QTest::newRow("beginning of an ECU, lower case") << "edc17" << true;
        QTest::newRow("chassis number") << "wvwzzz" << true;
        // The city is stored as Liege, so the accent is ignored on the query's side too, and the
        // blanks around the word don't count.
        QTest::newRow("surrounded by spaces") << "  Liège  " << true;
        QTest::newRow("street is not searched") << "Haute" << false;
        QTest::newRow("vehicle notes are not searched") << "bruit" << false;
    }

    void clientSearch()
    {
        QFETCH(QString, query);
        // Held by a shared pointer because it takes part in a link, and a vehicle hands its client
        // back as one. Tests of plain fields put the record on the stack.
        auto client = std::make_shared<Client>();
        client->setFirstName(QStringLiteral("José"));
        client->setLastName(QStringLiteral("García"));
        client->setCity(QStringLiteral("Liege"));
        client->setStreet(QStringLiteral("Rue Haute"));
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setEcu(QStringLiteral("EDC17C64"));
        vehicle->setVin(QStringLiteral("WVWZZZ1KZ"));
        vehicle->setNotes(QStringLiteral("bruit"));
        client->appendVehicle(vehicle);
        QTEST(client->matches(query), "matches");
    }

    // Brand and model are joined by a space, then the outer blanks are cut: "Audi" and " A3 " give
    // "Audi  A3", with two spaces left inside. When nothing but blanks remains, the fixed text
    // takes over.
    void vehicleNameAndDefaults_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("both") << "Audi"
                              << "A3"
                              << "Audi A3";
        QTest::newRow("brand of spaces") << "   "
                                         << ""
                                         << "Nouveau véhicule";
        QTest::newRow("model with a leading space") << "Audi"
                                                    << " A3 "
                                                    << "Audi  A3";
        QTest::newRow("model only") << ""
                                    << "A3"
                                    << "A3";
    }

    void vehicleNameAndDefaults()
    {
        QFETCH(QString, brand);
        QFETCH(QString, model);
        Vehicle vehicle;
        QCOMPARE(vehicle.fuel(), QStringLiteral("Diesel"));
        QCOMPARE(vehicle.gearbox(), QStringLiteral("Manuelle"));
        // Absent and not zero: an optional that holds 0 would make its negation false and fail the
        // check.
        QVERIFY(!vehicle.year() && !vehicle.mileage() && !vehicle.stockHP() && !vehicle.stockNm());
        vehicle.setBrand(brand);
        vehicle.setModel(model);
        QTEST(vehicle.displayName(), "name");
    }

    void vehicleJobsAndFilesInOrder()
    {
        auto vehicle = std::make_shared<Vehicle>();
        for (const auto& job : {jobAt(noon, "a"), jobAt(noon.addDays(1), "later"), jobAt(noon, "b")})
            vehicle->appendJob(job);
        // Newest first; a and b share a date and keep the order in which they were appended.
        QCOMPARE(notesOf(vehicle->sortedJobs()), QStringList({"later", "a", "b"}));

        // Dates run 12:01, 12:00, 12:00 and 11:59, so the order of appending differs from the
        // order in time, which shows where a call sorts.
        const auto own = {makeFile("photo", noon.addSecs(60)), makeFile("photo", noon), makeFile("Photo", noon),
            makeFile("other", noon.addSecs(-60))};
        for (const auto& file : own)
            vehicle->appendFile(file);
        // jobs() keeps the order of appending: first() is the job a and last() the job b, unlike
        // in sortedJobs(), where the newest comes first.
        auto job = vehicle->jobs().first();
        job->appendFile(makeFile("photo", noon.addSecs(-3600)));
        vehicle->jobs().last()->appendFile(makeFile("original", noon));

        // files(kind) covers the files hanging on the vehicle itself, so the photo of job a, dated
        // 11:00, is left out. The two that remain are sorted by time, and the one from 12:00 comes
        // first although it was appended second.
        QCOMPARE(namesOf(vehicle->files(FileKind::photo)), QStringList({"photo", "photo"}));
        QCOMPARE(vehicle->files(FileKind::photo).first()->addedAt(), noon);
        // A kind text that names no kind counts as other, in the order of addition.
        QCOMPARE(namesOf(vehicle->files(FileKind::other)), QStringList({"other", "Photo"}));
        QCOMPARE(vehicle->files(FileKind::original).size(), 0);
        // All files come unsorted: the vehicle's own four as appended, then the photo of job a and
        // the original of job b.
        QCOMPARE(namesOf(vehicle->allFiles()), QStringList({"photo", "photo", "Photo", "other", "photo", "original"}));
    }

    // The text must match to the letter. Another case, another language and an empty text read as
    // planned, and no error is raised.
    void jobStatusAndTitle_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<JobStatus>("jobStatus");
        QTest::newRow("done") << "Terminé" << JobStatus::done;
        QTest::newRow("in progress") << "En cours" << JobStatus::inProgress;
        QTest::newRow("cancelled") << "Annulé" << JobStatus::cancelled;
        QTest::newRow("lower case") << "terminé" << JobStatus::planned;
        QTest::newRow("English") << "Done" << JobStatus::planned;
        QTest::newRow("empty") << "" << JobStatus::planned;
    }

    void jobStatusAndTitle()
    {
        QFETCH(QString, status);
        Job job;
        QCOMPARE(job.jobStatus(), JobStatus::planned);
        job.setStatus(status);
        QTEST(job.jobStatus(), "jobStatus");
    }

    void jobDefaultsAndTitle()
    {
        Job job;
        QCOMPARE(job.status(), QStringLiteral("Planifié"));
        QCOMPARE(job.tool(), QStringLiteral("—"));
        QCOMPARE(job.readMethod(), QStringLiteral("OBD"));
        QVERIFY(!job.paid() && !job.price() && !job.mileage() && !job.tunedHP() && !job.tunedNm());
        QCOMPARE(job.title(), QStringLiteral("Reprogrammation moteur · Stage 1"));
        // A dash as stage drops both the stage and its separator from the title. An empty stage is
        // not treated so: the title then ends in the separator.
        job.setStage(QStringLiteral("—"));
        QCOMPARE(job.title(), QStringLiteral("Reprogrammation moteur"));
        job.setStage(QString());
        QCOMPARE(job.title(), QStringLiteral("Reprogrammation moteur · "));
        QStringList statuses;
        // Fixes the texts and their order. Records hold these texts in their status field, and an
        // unknown text reads as planned, so renaming one would change how jobs saved with the
        // former text are read.
        for (JobStatus status : allCases<JobStatus>())
            statuses << rawText(status);
        QCOMPARE(statuses, QStringList({"Planifié", "En cours", "Terminé", "Annulé"}));
    }

    // Each optional number of a job is kept apart from the others: present or absent, zero or not, it comes back
    // alone through a save and a reopen, and only a real change of it is a change of the job.
    void jobNumbersComeBackOneByOne_data()
    {
        // QFETCH must name exactly the types given here, as Qt Test stops on a mismatch between a
        // column and the variable that reads it.
        QTest::addColumn<std::optional<qint64>>("mileage");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<std::optional<qint64>>("tunedHP");
        QTest::addColumn<std::optional<qint64>>("tunedNm");
        using Whole = std::optional<qint64>;
        using Euros = std::optional<double>;
        QTest::newRow("none") << Whole() << Euros() << Whole() << Whole();
        QTest::newRow("mileage zero") << Whole(0) << Euros() << Whole() << Whole();
        QTest::newRow("price zero") << Whole() << Euros(0.0) << Whole() << Whole();
        QTest::newRow("price") << Whole() << Euros(1234.56) << Whole() << Whole();
        QTest::newRow("tuned power, negative") << Whole() << Euros() << Whole(-1) << Whole();
        // A double can't hold this value exactly, so the row shows that whole numbers are not
        // rounded on their way to the store and back.
        QTest::newRow("tuned torque, largest")
            << Whole() << Euros() << Whole() << Whole(std::numeric_limits<qint64>::max());
        QTest::newRow("all but the price") << Whole(250000) << Euros() << Whole(230) << Whole(0);
        // 0.1 + 0.2 is not the double nearest to 0.3, so a price shortened to a few decimals would
        // come back different.
        QTest::newRow("all") << Whole(1) << Euros(0.1 + 0.2) << Whole(2) << Whole(3);
    }
    void jobNumbersComeBackOneByOne()
    {
        QFETCH(std::optional<qint64>, mileage);
        QFETCH(std::optional<double>, price);
        QFETCH(std::optional<qint64>, tunedHP);
        QFETCH(std::optional<qint64>, tunedNm);
        // Compares optionals, for which absent and zero differ. It returns a bool so that QVERIFY
        // stands in the test itself and ends it on failure, which it could not do from inside the
        // lambda.
        const auto check = [&](const Job& job) {
            return job.mileage() == mileage && job.price() == price && job.tunedHP() == tunedHP
                && job.tunedNm() == tunedNm;
        };
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            QVERIFY(context);
            auto job = jobAt(noon);
            job->setMileage(mileage);
            job->setPrice(price);
            job->setTunedHP(tunedHP);
            job->setTunedNm(tunedNm);
            QVERIFY(check(*job));
            context->insert(job);
            QVERIFY(context->save());
        }
        auto context = TestStore::open(dir.path());
        QVERIFY(context);
        // value(0) gives a null pointer on an empty list, which the next line catches; first()
        // requires a list that is not empty.
        const auto job = context->fetch<Job>().value(0);
        QVERIFY(job);
        QVERIFY(check(*job));
        // moment() is the job's date in milliseconds since the epoch. It must be right after
        // loading as well as after setDate, which the end of the test checks.
        QCOMPARE(job->moment(), noon.toMSecsSinceEpoch());
        // Writes back the four values just loaded, absent ones included, which must not count as a
        // change.
        job->setMileage(mileage);
        job->setPrice(price);
        job->setTunedHP(tunedHP);
        job->setTunedNm(tunedNm);
        QVERIFY(!context->hasChanges());

        // Absent becomes zero and present becomes absent, one number at a time.
        const auto other = [](auto value) { return value ? decltype(value)() : decltype(value)(0); };
        // An absent torque becomes 0, and a torque of 3 or of 0 becomes absent. Each row thus
        // makes a real change, including the step between zero and absent, which a plain
        // comparison of numbers would miss.
        job->setTunedNm(other(tunedNm));
        QVERIFY(context->hasChanges());
        QVERIFY(job->tunedNm() == other(tunedNm));
        // The three other numbers must come through untouched, whether they are zero, absent or
        // set.
        QVERIFY(job->mileage() == mileage && job->price() == price && job->tunedHP() == tunedHP);
        job->setDate(noon.addDays(1));
        QCOMPARE(job->moment(), noon.addDays(1).toMSecsSinceEpoch());
    }

    // Original with a capital names no kind and counts as other, so hasOriginal() stays false
    // until a file with the exact text arrives.
    void jobFilesOfKind()
    {
        auto job = std::make_shared<Job>();
        QVERIFY(!job->hasOriginal() && !job->hasModified());
        job->appendFile(makeFile("Original", noon));
        QVERIFY(!job->hasOriginal());
        QCOMPARE(job->files(FileKind::other).size(), 1);
        job->appendFile(makeFile("modified", noon));
        QVERIFY(job->hasModified());
        job->appendFile(makeFile("original", noon));
        QVERIFY(job->hasOriginal());
    }

    // Adds the links of one file step by step, as ownerVehicle() and siblings() depend on which of
    // them exist: none, a job without vehicle, a job in a vehicle, and at last a vehicle of its
    // own.
    void fileOwnersAndSiblings()
    {
        auto vehicle = std::make_shared<Vehicle>();
        auto job = std::make_shared<Job>();
        auto alone = makeFile("original", noon);
        QCOMPARE(alone->kind(), FileKind::original);
        QCOMPARE(alone->ownerVehicle(), nullptr);
        QVERIFY(alone->siblings().isEmpty());

        // A FileOwner stands for either a job or a vehicle, and append() sets the link of that
        // side.
        const FileOwner ofJob(job);
        QVERIFY(ofJob.files(FileKind::original).isEmpty());
        ofJob.append(alone);
        QCOMPARE(alone->job(), job);
        QCOMPARE(ofJob.files(), QList{alone});
        // The job belongs to no vehicle yet, so there is no owner vehicle to find, but the file
        // already has siblings: the files of the job, itself included.
        QCOMPARE(alone->ownerVehicle(), nullptr);
        QCOMPARE(alone->siblings(), QList{alone});

        vehicle->appendJob(job);
        // Now found through the job, as the file has no vehicle link of its own.
        QCOMPARE(alone->ownerVehicle(), vehicle);

        // Linked to a vehicle too: the vehicle comes first, and the job link stays.
        const FileOwner ofVehicle(vehicle);
        auto photo = makeFile("photo", noon);
        ofVehicle.append(photo);
        ofVehicle.append(alone);
        QCOMPARE(alone->job(), job);
        // Siblings are now the vehicle's files in the order appended, and no longer those of the
        // job.
        QCOMPARE(alone->siblings(), QList({photo, alone}));
        QCOMPARE(ofVehicle.files(FileKind::photo), QList{photo});
        // The photo hangs on the vehicle alone, so the job does not list it.
        QCOMPARE(ofJob.files(FileKind::photo).size(), 0);
        QCOMPARE(ofVehicle.vehicle(), vehicle);
        QCOMPARE(ofVehicle.job(), nullptr);
        // Equality goes by the owner wrapped: two separate FileOwner objects for one job are
        // equal.
        QVERIFY(ofJob == FileOwner(job));
    }

    // The creation time can't be known beforehand, so it is held between a clock reading taken
    // before the record is built and one taken after.
    void tombstones()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const PendingDeletion tombstone(QStringLiteral("file"), QStringLiteral("ABC"));
        QCOMPARE(tombstone.kind(), QStringLiteral("file"));
        QCOMPARE(tombstone.uuid(), QStringLiteral("ABC"));
        QVERIFY(tombstone.createdAt() >= before && tombstone.createdAt() <= QDateTime::currentDateTime());
    }

    void expenseDefaults()
    {
        const Expense expense;
        // The default is the start of the current day, not the moment at which the expense is
        // made.
        QCOMPARE(expense.date(), QDate::currentDate().startOfDay());
        QVERIFY(expense.paid());
        QCOMPARE(expense.category(), ExpenseCategory::services);
        QCOMPARE(expense.vatRate(), 21.0);
        QCOMPARE(expense.deductiblePercent(), 100.0);
        QVERIFY(!expense.hasReceipt());
        QVERIFY(!expense.paidDate());
        QVERIFY(UuidText::parseCanonical(expense.uuid()));
        // Without a receipt name the path stops after the uuid and its slash; the name, once set,
        // is added behind it.
        QCOMPARE(expense.receiptPath(), QStringLiteral("depenses/") + expense.uuid() + u'/');
    }

    // Halves are rounded away from zero: 50 % of 2105 is 1052.5 and gives 1053, while -1052.5
    // gives -1053. At 35 % the exact 736.75 becomes 737.
    void expenseFigures_data()
    {
        QTest::addColumn<qint64>("vatCents");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("deductible");
        QTest::newRow("half, rounded up") << qint64(2105) << 50.0 << qint64(1053);
        QTest::newRow("35 %") << qint64(2105) << 35.0 << qint64(737);
        QTest::newRow("negative half") << qint64(-2105) << 50.0 << qint64(-1053);
        QTest::newRow("all") << qint64(2105) << 100.0 << qint64(2105);
        QTest::newRow("none") << qint64(2105) << 0.0 << qint64(0);
    }

    void expenseFigures()
    {
        QFETCH(qint64, vatCents);
        QFETCH(double, percent);
        Expense expense;
        // The gross amount takes in the full VAT whatever part is deductible: with 2105 cents of
        // VAT it is 12105, at 50 % as at 0 %.
        expense.setNetCents(10000);
        expense.setVatCents(vatCents);
        expense.setDeductiblePercent(percent);
        QTEST(expense.deductibleVatCents(), "deductible");
        QCOMPARE(expense.grossCents(), 10000 + vatCents);
    }

    void expenseCategoryAndReceipt()
    {
        Expense expense;
        expense.setCategoryRaw(QStringLiteral("goods"));
        QCOMPARE(expense.category(), ExpenseCategory::goods);
        // The text is compared with its case, so Goods is unknown and falls back to services, the
        // default category.
        expense.setCategoryRaw(QStringLiteral("Goods"));
        QCOMPARE(expense.category(), ExpenseCategory::services);
        // A name alone is no receipt: hasReceipt() turns true once the SHA-256 text is set as
        // well.
        expense.setReceiptName(QStringLiteral("facture.pdf"));
        QVERIFY(!expense.hasReceipt());
        expense.setReceiptSha256(QString(64, u'a'));
        QVERIFY(expense.hasReceipt());
        QVERIFY(expense.receiptPath().endsWith(u'/' + expense.uuid() + QStringLiteral("/facture.pdf")));
    }

    // A document keeps kind, status and VAT mode as raw text, with typed views over them. Reading
    // an unknown text gives a fallback value, and writing through the typed setter stores the text
    // that belongs to the value.
    void documentDefaultsAndTypedViews()
    {
        BillingDocument document(DocumentKind::quote);
        QCOMPARE(document.kindRaw(), QStringLiteral("quote"));
        QCOMPARE(document.status(), DocumentStatus::draft);
        QCOMPARE(document.vatModeRaw(), QStringLiteral("standard"));
        QCOMPARE(document.paymentTermsDays(), 15);
        QVERIFY(!document.number() && !document.counter() && !document.period() && document.lines().isEmpty());
        // The document was made as a quote, yet an unknown kind text reads as an invoice: the
        // fallback is fixed and does not return to the former kind.
        document.setKindRaw(QStringLiteral("avoir"));
        QCOMPARE(document.kind(), DocumentKind::invoice);
        document.setStatusRaw(QString());
        QCOMPARE(document.status(), DocumentStatus::draft);
        document.setVatModeRaw(QStringLiteral("Standard"));
        QCOMPARE(document.vatMode(), VatMode::standard);
        // The stored text can differ from the enumerator: export is a reserved word in C++ and
        // could not name one.
        document.setVatMode(VatMode::exportSale);
        QCOMPARE(document.vatModeRaw(), QStringLiteral("export"));
        document.setStatus(DocumentStatus::credited);
        QCOMPARE(document.statusRaw(), QStringLiteral("credited"));
    }

    // The amount due is the total less what is paid and credited, held at zero when these exceed
    // it. With franchise there is no VAT: 10000, then 10000 - 6000 = 4000, then 4000 - 5000 would
    // be -1000 and gives 0.
    void documentAmountDue()
    {
        BillingDocument document(DocumentKind::invoice);
        DocumentLine line;
        line.unitCents = 10000;
        document.setLines({line});
        document.setVatMode(VatMode::franchise);
        QCOMPARE(document.dueCents(), 10000);
        document.setPaidCents(6000);
        QCOMPARE(document.dueCents(), 4000);
        document.setCreditedCents(5000);
        QCOMPARE(document.dueCents(), 0);
        // The line now bears its VAT of 21 %, so the total is 12100 and 12100 - 6000 - 5000 = 1100
        // is due. Paid and credited amounts are kept across the change of mode.
        document.setVatMode(VatMode::standard);
        QCOMPARE(document.dueCents(), 1100);
        // The document holds a copy of the line, so the new quantity counts after setLines is
        // called again: 2 × 12100 - 11000 = 13200.
        line.quantity = 2;
        document.setLines({line});
        QCOMPARE(document.dueCents(), 13200);
    }

    // buyerInfo() takes the stored buyer if there is one, else the linked client, else an empty
    // party, whose country is Belgique.
    void documentBuyer()
    {
        auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
        QCOMPARE(document->buyerInfo(), PartyInfo());
        QCOMPARE(document->buyerInfo().country, QStringLiteral("Belgique"));

        auto client = std::make_shared<Client>();
        client->setCity(QStringLiteral("Namur"));
        // No buyer is stored yet, so the client is read at the time of the call and the later move
        // to Dinant shows.
        document->setClient(client);
        client->setCity(QStringLiteral("Dinant"));
        QCOMPARE(document->buyerInfo().city, QStringLiteral("Dinant"));

        PartyInfo snapshot = PartyInfo::fromClient(*client);
        // From here on the stored copy wins over the link. It was taken while the city was Dinant,
        // so the move to Arlon does not reach the document.
        document->setBuyer(snapshot);
        client->setCity(QStringLiteral("Arlon"));
        QCOMPARE(document->buyerInfo().city, QStringLiteral("Dinant"));
    }

    // Being overdue takes an invoice, the status issued and a due day before the current one. The
    // rows that expect false each break one of these conditions.
    void documentOverdue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("dueInDays"); // 99: no due date
        QTest::addColumn<bool>("overdue");
        QTest::newRow("issued invoice due yesterday") << "invoice"
                                                      << "issued" << -1 << true;
        QTest::newRow("due today") << "invoice"
                                   << "issued" << 0 << false;
        QTest::newRow("paid") << "invoice"
                              << "paid" << -1 << false;
        QTest::newRow("draft") << "invoice"
                               << "draft" << -30 << false;
        QTest::newRow("quote") << "quote"
                               << "issued" << -1 << false;
        QTest::newRow("credit note") << "credit"
                                     << "issued" << -1 << false;
        QTest::newRow("no due date") << "invoice"
                                     << "issued" << 99 << false;
    }

    void documentOverdue()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(int, dueInDays);
        BillingDocument document(DocumentKind::invoice);
        document.setKindRaw(kind);
        document.setStatusRaw(status);
        // Just after midnight, so that "due today" at an earlier hour is still not overdue.
        const QDateTime now(QDate(2026, 3, 29), QTime(0, 30));
        if (dueInDays != 99)
            document.setDueDate(QDateTime(now.date().addDays(dueInDays), QTime(0, 0)));
        // The current time is passed in, which keeps the rows independent of the day on which the
        // tests run.
        QTEST(document.isOverdue(now), "overdue");
    }

    void settingsDefaults()
    {
        BillingSettings settings;
        QCOMPARE(settings.seller(), PartyInfo());
        QCOMPARE(settings.pattern(DocumentKind::credit), QStringLiteral("NC{AAAA}-{N:4}"));
        QCOMPARE(settings.pattern(DocumentKind::quote), QStringLiteral("D{AAAA}-{N:4}"));
        QCOMPARE(settings.start(DocumentKind::credit), 1);
        QCOMPARE(settings.defaultVatRate(), 21.0);
        QCOMPARE(settings.quoteValidityDays(), 30);
        QCOMPARE(settings.footer(),
            QStringLiteral("Paiement à l’échéance indiquée. En cas de retard, des intérêts de retard au taux légal "
                           "pourront être appliqués de plein droit."));
        QCOMPARE(settings.quoteFooter(),
            QStringLiteral("Devis gratuit et sans engagement. Prix établis sur la base des informations fournies ; "
                           "tout travail supplémentaire fera l’objet d’un accord préalable."));
        // A text that names no VAT mode reads as standard, as it does for a document.
        settings.setVatModeRaw(QStringLiteral("intracom"));
        QCOMPARE(settings.vatMode(), VatMode::standard);
    }

    // Missing items are named in French and in a fixed order. Street and city share one entry, so
    // a missing city alone already reports adresse. A field counts as filled when it is not empty,
    // so a single space is enough.
    void settingsMissingSellerFields_data()
    {
        QTest::addColumn<PartyInfo>("seller");
        QTest::addColumn<QStringList>("missing");
        // These five fields are what is asked for: the name, phone and email stay empty here and
        // are not reported. The rows below copy this party and change one field.
        PartyInfo complete;
        complete.company = QStringLiteral("Garage");
        complete.street = QStringLiteral("Rue 1");
        complete.city = QStringLiteral("Namur");
        complete.vatNumber = QStringLiteral("BE0123");
        complete.iban = QStringLiteral("BE68");
        QTest::newRow("complete") << complete << QStringList();
        PartyInfo noCity = complete;
        noCity.city.clear();
        QTest::newRow("no city") << noCity << QStringList{"adresse"};
        PartyInfo spaces = complete;
        spaces.company = QStringLiteral(" ");
        QTest::newRow("a space counts") << spaces << QStringList();
        QTest::newRow("empty") << PartyInfo()
                               << QStringList({"raison sociale", "adresse", "numéro de TVA / d’entreprise", "IBAN"});
    }

    void settingsMissingSellerFields()
    {
        QFETCH(PartyInfo, seller);
        BillingSettings settings;
        settings.setSeller(seller);
        QTEST(settings.missingSellerFields(), "missing");
    }

    // current() finds the settings record of a store or creates it on first use, so callers get a
    // record in either case and must not expect a call to leave an empty store empty.
    void currentSettingsOfAStore()
    {
        QTemporaryDir dir;
        auto opened = TestStore::open(dir.path());
        QVERIFY(opened);
        auto& context = *opened;

        const auto made = BillingSettings::current(context, 42);
        // The uuid is derived from the account number: 42 is 2A in hexadecimal, padded with zeros
        // to the twelve digits of the last group.
        QCOMPARE(made->uuid(), QStringLiteral("B111111A-0000-4000-8000-00000000002A"));
        QCOMPARE(made->modelContext(), &context);
        // The new record has already been saved when current() returns.
        QVERIFY(!context.hasChanges());
        // The second call must hand back the same object instead of creating another.
        QCOMPARE(BillingSettings::current(context, 42), made);
        QCOMPARE(context.fetchCount<BillingSettings>(), 1);

        // Several records: the account's own first, else the oldest.
        auto newer = std::make_shared<BillingSettings>();
        context.insert(newer);
        QCOMPARE(BillingSettings::current(context, std::nullopt), made);
        // Makes newer the record of account 7, which is now preferred although it is not the
        // oldest. Account 8 has no record of its own and gets the oldest one; none is created for
        // it, so the count stays at 2.
        newer->setUuid(BillingSettings::profileUUID(7));
        QCOMPARE(BillingSettings::current(context, 7), newer);
        QCOMPARE(BillingSettings::current(context, 8), made);
        QCOMPARE(context.fetchCount<BillingSettings>(), 2);
    }

    // Without an account number there is nothing to derive a uuid from, so two stores get
    // different ones. The last check goes back to derived uuids with 2 to the power of 48, in
    // hexadecimal a 1 followed by twelve zeros: thirteen digits, one more than the last group
    // normally has.
    void localSettingsGetRandomUuids()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        auto one = TestStore::open(first.path());
        auto two = TestStore::open(second.path());
        QVERIFY(one && two);
        const QString a = BillingSettings::current(*one, std::nullopt)->uuid();
        const QString b = BillingSettings::current(*two, std::nullopt)->uuid();
        QVERIFY(a != b);
        QVERIFY(UuidText::parseCanonical(a) && UuidText::parseCanonical(b));
        // The letters are in upper case, so the text can be compared with other uuids as it
        // stands.
        QCOMPARE(a, a.toUpper());
        // Beyond twelve digits the account number is written whole.
        QCOMPARE(
            BillingSettings::profileUUID(qint64(1) << 48), QStringLiteral("B111111A-0000-4000-8000-1000000000000"));
    }

    // Documents that name the same party may share it: each keeps its own, through a save and a change of another.
    void documentsKeepTheirOwnParties()
    {
        // Builds a new value at each call, so two parties with the same name are equal in content
        // without being one object.
        const auto party = [](const QString& name) {
            PartyInfo made;
            made.name = name;
            made.city = QStringLiteral("Liège");
            return made;
        };
        // The two lists go together by index: documents 0 and 1 name the same seller, 0 and 2 the
        // same buyer, 1 has no buyer and 3 no seller.
        const QList<std::optional<PartyInfo>> sellers{party(QStringLiteral("Atelier A")),
            party(QStringLiteral("Atelier A")), party(QStringLiteral("Atelier B")), std::nullopt};
        const QList<std::optional<PartyInfo>> buyers{party(QStringLiteral("Client X")), std::nullopt,
            party(QStringLiteral("Client X")), party(QStringLiteral("Y"))};
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            for (qsizetype i = 0; i < sellers.size(); ++i) {
                auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
                document->setSeller(sellers[i]);
                document->setBuyer(buyers[i]);
                context->insert(document);
            }
            QVERIFY(context->save());
        }
        auto context = TestStore::open(dir.path());
        QVERIFY(context);
        // No sort is asked for, so the documents come in the order of insertion and index i fits
        // both lists.
        const auto documents = context->fetch<BillingDocument>();
        QCOMPARE(documents.size(), sellers.size());
        for (qsizetype i = 0; i < documents.size(); ++i) {
            QCOMPARE(documents[i]->seller(), sellers[i]);
            QCOMPARE(documents[i]->buyer(), buyers[i]);
        }
        // Both changes touch a party that another document names too: document 1 must keep Atelier
        // A, and document 0 its Client X.
        documents[0]->setSeller(party(QStringLiteral("Atelier C")));
        documents[2]->setBuyer(std::nullopt);
        QCOMPARE(documents[1]->seller(), sellers[1]);
        QCOMPARE(documents[0]->buyer(), buyers[0]);
        QVERIFY(context->save());
        // Closed before the next open, so that the checks below read the saved state through a new
        // context.
        context.reset();

        auto reopened = TestStore::open(dir.path());
        const auto again = reopened->fetch<BillingDocument>();
        QCOMPARE(again[0]->seller(), std::optional(party(QStringLiteral("Atelier C"))));
        QCOMPARE(again[1]->seller(), sellers[1]);
        // A buyer that was taken away comes back as absent and not as an empty PartyInfo, which
        // would carry a default country.
        QCOMPARE(again[2]->buyer(), std::optional<PartyInfo>());
        QCOMPARE(again[0]->buyer(), buyers[0]);
    }
};

// Needs no GUI, as the tests work on records and stores alone.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_Records.moc"

/*
 * Exercises a ModelContext against stores in temporary directories: cascading deletion, two-sided
 * links, filtered and sorted fetches, change tracking, saving and signals. Workshop fills a
 * context with a small linked graph, while makeFile and uuidsOf build and compare records. Tests
 * that care about persistence close the context, by leaving a block or by reset(), and open the
 * same directory again, so the values checked come from disk and not from objects still in memory.
 * Each directory is declared before the contexts that use it and so outlives them.
 * linkPairsStayConsistent alone needs no store, as it works on records in memory.
 */
#include "TestStore.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The last two arguments are the same for every file made here, so tests tell files apart by name,
// kind or identity.
std::shared_ptr<TuneFile> makeFile(const QString& name, FileKind kind = FileKind::original)
{
    return std::make_shared<TuneFile>(kind, name, QStringLiteral("X/") + name, 10, QString(64, u'a'));
}

// Sorting makes two lists comparable whatever order their records come in, so a fetch can be
// checked against a fixture list without relying on store order. Duplicates are kept, so a record
// returned twice would still make the comparison fail.
template <class T> QStringList uuidsOf(const QList<std::shared_ptr<T>>& records)
{
    QStringList uuids;
    for (const auto& record : records)
        uuids << record->uuid();
    uuids.sort();
    return uuids;
}

// A client with two vehicles, each with its own file and a job holding two files, and two documents.
struct Workshop {
    std::shared_ptr<Client> client = std::make_shared<Client>();
    QList<std::shared_ptr<Vehicle>> vehicles;
    QList<std::shared_ptr<Job>> jobs;
    QList<std::shared_ptr<TuneFile>> files;
    QList<std::shared_ptr<BillingDocument>> documents;

    // The client is the one record inserted by hand; vehicles, jobs, files and documents join the
    // context through their links. One workshop adds one client, two vehicles, two jobs, six files
    // (three per vehicle) and two documents, and the tests derive their expected counts from these
    // numbers.
    explicit Workshop(ModelContext& context, const QString& name)
    {
        client->setLastName(name);
        context.insert(client);
        for (int v = 0; v < 2; ++v) {
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->setBrand(name + QString::number(v));
            // The client is already in the context, so the vehicle joins it here, before its job
            // and files are hung on it.
            client->appendVehicle(vehicle);
            auto job = std::make_shared<Job>();
            vehicle->appendJob(job);
            auto own = makeFile(name + QStringLiteral("-photo"), FileKind::photo);
            vehicle->appendFile(own);
            auto read = makeFile(name + QStringLiteral("-read"));
            auto tuned = makeFile(name + QStringLiteral("-tuned"), FileKind::modified);
            job->appendFile(read);
            job->appendFile(tuned);
            vehicles << vehicle;
            jobs << job;
            // The order own, read, tuned makes files.first() the photo of the first vehicle, a
            // file that hangs on a vehicle and on no job.
            files << own << read << tuned;
        }
        for (auto kind : {DocumentKind::invoice, DocumentKind::quote}) {
            auto document = std::make_shared<BillingDocument>(kind);
            // Links from the to-one side; the client's documents() list is filled as a
            // consequence.
            document->setClient(client);
            documents << document;
        }
    }
};

} // namespace

// Qt Test runs the private slots as separate test functions. The class has no data members and
// each test builds its own store or records, so a test can be run alone.
class TestModelContext : public QObject {
    Q_OBJECT

private slots:
    // Deletes one of two identical graphs in the same store; the other shows that the cascade
    // follows links and not types. Vehicles, jobs and files go with their client, while documents
    // stay and lose their link to it. The outcome is checked in memory first, then again after a
    // save and a reopen.
    void deletingAClientCascadesAndKeepsItsDocuments()
    {
        QTemporaryDir dir;
        {
            // The inner block ends the life of this context before the directory is opened again,
            // so the counts further down come from what was written.
            auto context = TestStore::open(dir.path());
            QVERIFY(context);
            Workshop doomed(*context, QStringLiteral("Doomed"));
            Workshop kept(*context, QStringLiteral("Kept"));
            // Saving first makes the deletion act on records already written, not on insertions
            // still pending.
            QVERIFY(context->save());

            // The Workshop keeps shared pointers to the whole graph, which is what lets the checks
            // below look at records after their deletion.
            context->remove(doomed.client);

            QCOMPARE(uuidsOf(context->fetch<Vehicle>()), uuidsOf(kept.vehicles));
            QCOMPARE(uuidsOf(context->fetch<Job>()), uuidsOf(kept.jobs));
            QCOMPARE(uuidsOf(context->fetch<TuneFile>()), uuidsOf(kept.files));
            // Two workshops with two documents each: the count stays at 4 because the cascade
            // stops at documents.
            QCOMPARE(context->fetchCount<BillingDocument>(), 4);
            for (const auto& document : doomed.documents) {
                QVERIFY(!document->isDeleted());
                QCOMPARE(document->client(), nullptr);
            }
            QVERIFY(doomed.client->documents().isEmpty());
            // Whoever still holds a deleted record reads it safely and can tell it is gone.
            for (const auto& job : doomed.jobs) {
                QVERIFY(job->isDeleted());
                QCOMPARE(job->vehicle(), nullptr);
                QCOMPARE(job->modelContext(), nullptr);
                // Workshop sets no service, so this is the text a new Job starts with: a deleted
                // job loses its vehicle and its context but keeps this field.
                QCOMPARE(job->service(), QStringLiteral("Reprogrammation moteur"));
            }
            QVERIFY(doomed.files.first()->isDeleted());
            QCOMPARE(kept.client->vehicles().size(), 2);
            QVERIFY(context->save());
        }
        auto reopened = TestStore::open(dir.path());
        QVERIFY(reopened);
        QCOMPARE(reopened->fetchCount<Client>(), 1);
        QCOMPARE(reopened->fetchCount<Vehicle>(), 2);
        QCOMPARE(reopened->fetchCount<Job>(), 2);
        // Three files for each of the two vehicles that remain.
        QCOMPARE(reopened->fetchCount<TuneFile>(), 6);
        // Counts documents without a client. The two of the deleted client were saved unlinked,
        // and the other two must find their client again after the reopen.
        int orphans = 0;
        for (const auto& document : reopened->fetch<BillingDocument>())
            orphans += document->client() ? 0 : 1;
        QCOMPARE(orphans, 2);
        QCOMPARE(TestStore::integrity(reopened->filePath()), QStringLiteral("ok"));
    }

    // Deletion goes down the links and not up: the job takes its two files along, while its
    // vehicle and the photo hanging there stay. Of six files 6 - 2 = 4 remain, and of two jobs
    // one. No save is asked for, so the cascade is shown on records that were merely inserted.
    void deletingAJobLeavesItsVehicleAndTheVehicleFiles()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        Workshop workshop(*context, QStringLiteral("W"));
        const auto vehicle = workshop.vehicles.first();
        const auto job = workshop.jobs.first();
        // Copied before the deletion: the shared pointers in this list keep both files alive, so
        // their state can still be read afterwards.
        const auto jobFiles = job->files();

        context->remove(job);

        QVERIFY(!vehicle->isDeleted());
        QVERIFY(vehicle->jobs().isEmpty());
        QCOMPARE(vehicle->files().size(), 1);
        for (const auto& file : jobFiles) {
            QVERIFY(file->isDeleted());
            QCOMPARE(file->job(), nullptr);
        }
        QCOMPARE(context->fetchCount<TuneFile>(), 4);
        QCOMPARE(context->fetchCount<Job>(), 1);
    }

    // The count of a type follows insertions and deletions, those that clear the deleted records out of the store's
    // order too, and ignores a record deleted twice or one the context never held.
    void theCountFollowsInsertionsAndDeletions()
    {
        // The expected count goes from 10 to 10 - 7 = 3, stays at 3 through two removals that must
        // be ignored, then ends at 3 + 2 - 1 = 4.
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        QList<std::shared_ptr<Client>> clients;
        for (int i = 0; i < 10; ++i) {
            clients << std::make_shared<Client>();
            context->insert(clients.last());
        }
        QVERIFY(context->save());
        // Checks the count and the size of a full fetch together, as both must agree after each
        // step. A failing QCOMPARE returns from the lambda and not from the test, so later steps
        // still run although the test is marked as failed.
        const auto expectCount = [&context](qsizetype expected) {
            QCOMPARE(context->fetchCount<Client>(), expected);
            QCOMPARE(context->fetch<Client>().size(), expected);
        };
        expectCount(10);
        for (int i = 0; i < 7; ++i)
            context->remove(clients.at(i));
        expectCount(3);
        // This client already went in the loop above, and the one on the next line was never
        // inserted; neither removal may lower the count.
        context->remove(clients.first());
        context->remove(std::make_shared<Client>());
        expectCount(3);
        for (int i = 0; i < 2; ++i)
            context->insert(std::make_shared<Client>());
        // The tenth client, saved earlier and untouched by the loop, which stopped at index 6.
        context->remove(clients.last());
        expectCount(4);
        QCOMPARE(context->fetchCount<Vehicle>(), 0);
        QVERIFY(context->save());
        // Closes the context before the directory is opened again, so that two contexts don't hold
        // the same store at once.
        context.reset();
        QCOMPARE(TestStore::open(dir.path())->fetchCount<Client>(), 4);
    }

    // Checks both ends of a link after each change, on records that belong to no context: keeping
    // the pair consistent does not depend on a store.
    void linkPairsStayConsistent()
    {
        auto first = std::make_shared<Client>();
        auto second = std::make_shared<Client>();
        auto vehicle = std::make_shared<Vehicle>();

        first->appendVehicle(vehicle);
        QCOMPARE(vehicle->client(), first);
        QCOMPARE(first->vehicles(), QList{vehicle});

        // Setting the to-one side moves the record between lists.
        vehicle->setClient(second);
        QVERIFY(first->vehicles().isEmpty());
        QCOMPARE(second->vehicles(), QList{vehicle});

        // Appending to another list does the same from the other side.
        first->appendVehicle(vehicle);
        QVERIFY(second->vehicles().isEmpty());
        QCOMPARE(vehicle->client(), first);
        // Appending a vehicle that is already in the list must not add it twice.
        first->appendVehicle(vehicle);
        QCOMPARE(first->vehicles().size(), 1);

        // Removing from a list that does not hold it changes nothing; from its own list it clears the link.
        second->removeVehicle(vehicle);
        QCOMPARE(vehicle->client(), first);
        first->removeVehicle(vehicle);
        QCOMPARE(vehicle->client(), nullptr);
        QVERIFY(first->vehicles().isEmpty());

        // A file may hang on a job and a vehicle at once; each pair is kept on its own.
        auto job = std::make_shared<Job>();
        auto file = makeFile(QStringLiteral("f"));
        // One pair is linked from the list side and the other from the to-one side, so the two
        // directions are both covered.
        job->appendFile(file);
        file->setVehicle(vehicle);
        QCOMPARE(file->job(), job);
        QCOMPARE(vehicle->files(), QList{file});
        job->removeFile(file);
        QCOMPARE(file->job(), nullptr);
        QCOMPARE(file->vehicle(), vehicle);
    }

    // A record joins a context by being linked to a record already there, with no insert of its
    // own. The first half links from the list side, appending a job to a stored vehicle; the
    // second from the to-one side, setting a client on a vehicle that already carries a job and a
    // file.
    void linkedRecordsJoinTheStore()
    {
        QTemporaryDir dir;
        QString jobUuid;
        {
            auto context = TestStore::open(dir.path());
            auto vehicle = std::make_shared<Vehicle>();
            context->insert(vehicle);
            QVERIFY(context->save());

            auto job = std::make_shared<Job>();
            // Noted now because the reopened store builds new objects: the uuid is the key by
            // which this job is found again.
            jobUuid = job->uuid();
            vehicle->appendJob(job);
            QCOMPARE(job->modelContext(), context.get());
            // The save above left nothing pending, so the change reported here comes from the job
            // joining.
            QVERIFY(context->hasChanges());

            // A new vehicle with a new job and file, linked by its to-one side to a stored client, joins with
            // everything hanging on it.
            auto client = std::make_shared<Client>();
            context->insert(client);
            auto other = std::make_shared<Vehicle>();
            auto otherJob = std::make_shared<Job>();
            auto file = makeFile(QStringLiteral("f"));
            other->appendJob(otherJob);
            otherJob->appendFile(file);
            // The job and the file were attached while the vehicle was still outside the store, so
            // this one call has to bring in three records. The file is checked because it is the
            // farthest, reached through vehicle and job.
            other->setClient(client);
            QCOMPARE(file->modelContext(), context.get());
            QVERIFY(context->save());
        }

        auto reopened = TestStore::open(dir.path());
        const auto jobs = reopened->fetch(FetchDescriptor<Job>::where(&Job::uuid, jobUuid));
        QCOMPARE(jobs.size(), 1);
        QVERIFY(jobs.first()->vehicle());
        // The lists compare shared pointers, so the job found through its vehicle must be the very
        // object the fetch returned, not a second copy of the same row.
        QCOMPARE(jobs.first()->vehicle()->jobs(), jobs);
        QCOMPARE(reopened->fetchCount<Job>(), 2);
        QCOMPARE(reopened->fetchCount<TuneFile>(), 1);
        // Walks up from file to job, vehicle and client, and must arrive at the same client object
        // that a direct fetch gives.
        QCOMPARE(reopened->fetch<TuneFile>().first()->job()->vehicle()->client(), reopened->fetch<Client>().first());
    }

    // Two contexts on two directories share neither records nor signals. A uuid is no unique key
    // even within one store, so code that looks up by uuid must be ready for several results;
    // rowId tells them apart.
    void recordsOfTwoStoresStaySeparate()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        auto account = TestStore::open(first.path());
        auto local = TestStore::open(second.path());
        QVERIFY(account && local);

        // The import copies records with their uuid: the same uuid in both stores, and twice in one of them.
        auto original = std::make_shared<Client>();
        original->setLastName(QStringLiteral("Local"));
        local->insert(original);
        // After this loop three records carry one uuid: the original in local and two copies in
        // account, whose last names are Copie 0 and Copie 1.
        for (int i = 0; i < 2; ++i) {
            auto copy = std::make_shared<Client>();
            copy->setUuid(original->uuid());
            copy->setLastName(QStringLiteral("Copie %1").arg(i));
            account->insert(copy);
        }
        // Each store tells of its own saves only.
        QSignalSpy accountSaved(account.get(), &ModelContext::saved);
        QSignalSpy localSaved(local.get(), &ModelContext::saved);
        QVERIFY(account->save());
        QCOMPARE(accountSaved.size(), 1);
        QCOMPARE(localSaved.size(), 0);
        QVERIFY(local->save());
        QCOMPARE(accountSaved.size(), 1);
        QCOMPARE(localSaved.size(), 1);
        // Both contexts are released first. An assignment evaluates its right-hand side before the
        // old pointer lets go, so without these resets each directory would be opened while its
        // former context was still alive.
        account.reset();
        local.reset();

        account = TestStore::open(first.path());
        local = TestStore::open(second.path());
        const auto copies = account->fetch(FetchDescriptor<Client>::where(&Client::uuid, original->uuid()));
        QCOMPARE(copies.size(), 2);
        // Different objects and different rows: the second copy has not replaced the first.
        QVERIFY(copies.at(0) != copies.at(1));
        QVERIFY(copies.at(0)->rowId() != copies.at(1)->rowId());
        QCOMPARE(local->fetchCount<Client>(), 1);
        QCOMPARE(local->fetch<Client>().first()->lastName(), QStringLiteral("Local"));
    }

    void fetchFiltersAndSorts()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        // The names tell a language-aware order from one by code points, which would put Évrard
        // last, Garage 10 before Garage 9 and Zoé before émile.
        const QList<std::pair<QString, QString>> names{
            {QStringLiteral("Zoé"), QStringLiteral("Martin")},
            {QStringLiteral("émile"), QStringLiteral("Martin")},
            {QStringLiteral("Anna"), QStringLiteral("martin")},
            {QStringLiteral("Bob"), QStringLiteral("Garage 10")},
            {QStringLiteral("Bob"), QStringLiteral("Garage 9")},
            {QStringLiteral("Éric"), QStringLiteral("Évrard")},
        };
        for (const auto& [first, last] : names) {
            auto client = std::make_shared<Client>();
            client->setFirstName(first);
            client->setLastName(last);
            context->insert(client);
        }
        QStringList order;
        // Sort keys apply in the order they are added: last name first, then first name among
        // equal last names, as for émile and Zoé Martin. Garage 9 comes before Garage 10 because
        // digits compare as numbers.
        for (const auto& client :
            context->fetch(FetchDescriptor<Client>().sortBy(&Client::lastName).sortBy(&Client::firstName)))
            order << client->firstName() + u' ' + client->lastName();
        QCOMPARE(order,
            QStringList({"Éric Évrard", "Bob Garage 9", "Bob Garage 10", "Anna martin", "émile Martin", "Zoé Martin"}));

        // No order asked: the store's own, which is the order of insertion.
        QCOMPARE(context->fetch<Client>().first()->firstName(), QStringLiteral("Zoé"));
        // The filter wants the whole text in the same case: martin is not among the two found, and
        // Mart, a mere beginning, finds nothing.
        QCOMPARE(context->fetchCount(FetchDescriptor<Client>::where(&Client::lastName, QStringLiteral("Martin"))), 2);
        QCOMPARE(context->fetchCount(FetchDescriptor<Client>::where(&Client::lastName, QStringLiteral("Mart"))), 0);

        // Optional texts: an absent number equals nothing, not even the empty text.
        auto numbered = std::make_shared<BillingDocument>(DocumentKind::invoice);
        numbered->setNumber(QStringLiteral("F2026-0001"));
        auto emptyNumber = std::make_shared<BillingDocument>(DocumentKind::invoice);
        // This number is present but empty, unlike that of the third invoice below, which has
        // none. The search for an empty text must return this record alone.
        emptyNumber->setNumber(QString());
        context->insert(numbered);
        context->insert(emptyNumber);
        context->insert(std::make_shared<BillingDocument>(DocumentKind::invoice));
        const auto found = context->fetch(
            FetchDescriptor<BillingDocument>::where(&BillingDocument::number, QStringLiteral("F2026-0001")));
        QCOMPARE(found, QList{numbered});
        QCOMPARE(context->fetch(FetchDescriptor<BillingDocument>::where(&BillingDocument::number, QString())),
            QList{emptyNumber});

        // Dates descending, with equal dates in store order; absent values first when ascending.
        const QDateTime day(QDate(2026, 3, 1), QTime(9, 0));
        QList<std::shared_ptr<Job>> jobs;
        // Offsets 0, 2, 0, 1 give jobs[0] and jobs[2] the same date. Descending order reads
        // jobs[1], jobs[3], then the equal pair as inserted, 0 before 2; reversing an ascending
        // result would put 2 before 0.
        for (const int offset : {0, 2, 0, 1}) {
            auto job = std::make_shared<Job>();
            job->setDate(day.addDays(offset));
            context->insert(job);
            jobs << job;
        }
        QCOMPARE(context->fetch(FetchDescriptor<Job>().sortBy(&Job::date, SortKey<Job>::Order::descending)),
            QList({jobs[1], jobs[3], jobs[0], jobs[2]}));
        // jobs[2] and jobs[3] get no price: they come first, in store order, followed by 3.0 and
        // 12.5.
        jobs[0]->setPrice(12.5);
        jobs[1]->setPrice(3.0);
        QCOMPARE(
            context->fetch(FetchDescriptor<Job>().sortBy(&Job::price)), QList({jobs[2], jobs[3], jobs[1], jobs[0]}));
    }

    // Follows hasChanges through the life of a record: creating it leaves the context unchanged,
    // while inserting, editing and deleting it set the flag, and a save clears it.
    void changesAreTrackedUntilSaved()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        QVERIFY(!context->hasChanges());
        auto expense = std::make_shared<Expense>();
        QVERIFY(!context->hasChanges());
        context->insert(expense);
        QVERIFY(context->hasChanges());
        QVERIFY(context->save());
        QVERIFY(!context->hasChanges());

        // Writing the value a field already holds is no change.
        expense->setSupplier(QString());
        // A new expense is already paid, so this writes the value it holds.
        expense->setPaid(true);
        QVERIFY(!context->hasChanges());
        expense->setSupplier(QStringLiteral("Bosch"));
        QVERIFY(context->hasChanges());
        QVERIFY(context->save());

        context->remove(expense);
        QVERIFY(context->hasChanges());
        QVERIFY(context->save());
        QCOMPARE(context->fetchCount<Expense>(), 0);

        // A record inserted and deleted before any save leaves nothing to write.
        auto brief = std::make_shared<PendingDeletion>(QStringLiteral("job"), QStringLiteral("X"));
        context->insert(brief);
        context->remove(brief);
        QVERIFY(!context->hasChanges());
    }

    // No save() follows the edits: a timer writes them. It needs a running event loop, which the
    // wait on the spy provides.
    void anEditLeftToTheAutomaticSaveIsWrittenAndAnnounced()
    {
        QTemporaryDir dir;
        QString uuid;
        {
            auto context = TestStore::open(dir.path());
            auto job = std::make_shared<Job>();
            context->insert(job);
            QVERIFY(context->save());
            uuid = job->uuid();

            // Created after the explicit save, so the signals counted here come from the automatic
            // one.
            QSignalSpy saved(context.get(), &ModelContext::saved);
            // Shortens the delay to 50 ms for the test. The 5000 ms below is an upper limit, as
            // wait() returns at the first signal.
            context->setAutosaveDelay(std::chrono::milliseconds(50));
            job->setNotes(QStringLiteral("Client pressé"));
            // A second edit within the delay: one save covers both, and the later text is the one
            // written.
            job->setNotes(QStringLiteral("Client pressé, rappeler"));
            QVERIFY(context->hasChanges());
            QVERIFY(saved.wait(5000));
            QCOMPARE(saved.size(), 1);
            QVERIFY(!context->hasChanges());
            // Nothing more to write: no further save comes.
            QVERIFY(!saved.wait(200));
        }
        auto reopened = TestStore::open(dir.path());
        QCOMPARE(reopened->fetch(FetchDescriptor<Job>::where(&Job::uuid, uuid)).first()->notes(),
            QStringLiteral("Client pressé, rappeler"));
    }

    // The context goes away with an insertion pending and no call to save(), and closing it must
    // write that insertion. Dropping a context is therefore no way to discard changes.
    void aClosedContextWritesWhatWasPending()
    {
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            auto client = std::make_shared<Client>();
            client->setCompany(QStringLiteral("Garage du Nord"));
            context->insert(client);
        }
        auto reopened = TestStore::open(dir.path());
        QCOMPARE(reopened->fetchCount<Client>(), 1);
        QCOMPARE(reopened->fetch<Client>().first()->company(), QStringLiteral("Garage du Nord"));
    }

    // Signals about single records arrive during the call that causes them, while contentChanged
    // waits for the event loop and groups a burst by type.
    void observersHearAboutEveryChange()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        QSignalSpy changed(context.get(), &ModelContext::recordChanged);
        QSignalSpy inserted(context.get(), &ModelContext::recordInserted);
        QSignalSpy removed(context.get(), &ModelContext::recordRemoved);
        QSignalSpy contentChanged(context.get(), &ModelContext::contentChanged);

        auto client = std::make_shared<Client>();
        context->insert(client);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().first().value<Record*>(), client.get());

        client->setCity(QStringLiteral("Liège"));
        // The same city again: one signal is expected from the two calls, not two.
        client->setCity(QStringLiteral("Liège"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<Record*>(), client.get());

        // A vehicle joining the client is an insertion, a change of the vehicle and a change of the client's list.
        changed.clear();
        auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);
        QCOMPARE(inserted.size(), 2);
        // Looks for the client among the changed records without fixing the number or order of
        // signals.
        QList<Record*> changedRecords;
        for (const auto& arguments : changed)
            changedRecords << arguments.first().value<Record*>();
        QVERIFY(changedRecords.contains(client.get()));

        context->remove(vehicle);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().first().value<Record*>(), vehicle.get());

        // List models hear once per type, after the burst.
        QCOMPARE(contentChanged.size(), 0);
        // Runs the event loop until both signals are in: one for clients and one for vehicles,
        // although the vehicle alone was inserted, linked and removed.
        QTRY_COMPARE(contentChanged.size(), 2);
        // The order is part of the check: client before vehicle, as the two types were first
        // touched.
        QList<RecordType> types{
            contentChanged.at(0).at(0).value<RecordType>(), contentChanged.at(1).at(0).value<RecordType>()};
        QCOMPARE(types, QList({RecordType::client, RecordType::vehicle}));
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the event loop these tests wait
// on. The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestModelContext)
#include "tst_ModelContext.moc"

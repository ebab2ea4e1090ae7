/*
 * Checks what Library::remove does with a record and with what hangs under it: the record and its
 * children leave the store, their folders leave the disk, and one tombstone, a PendingDeletion
 * holding kind and uuid, is left for each. The slots build a small tree of client, vehicles, jobs,
 * files and documents through Fixture, remove one node, then compare tombstones, folders and
 * remaining records. init gives each run a fresh account library and cleanup drops it. Numbered
 * documents, stored paths that lead elsewhere and records not in the context are the cases where
 * little or nothing may be removed.
 */
#include "FileFixtures.h"
#include "TempLibrary.h"
#include "TestStore.h"
#include "library/FileStore.h"
#include "library/Library.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"

#include <QTest>

using FileFixtures::tree;

namespace {

using Tombstone = std::pair<QString, QString>; // kind, uuid

// Keeps the order in which the context returns the deletions. The tests compare whole lists, so
// they also pin the order in which a cascade records its tombstones.
QList<Tombstone> tombstones(const ModelContext& context)
{
    QList<Tombstone> found;
    for (const auto& deletion : context.fetch<PendingDeletion>())
        found.append({deletion->kind(), deletion->uuid()});
    return found;
}

// The uuid folders under "Files", sorted.
QStringList storedFolders(const TempLibrary& library)
{
    return QDir(library.files()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes records already tied to their owner. Only the client is inserted by hand; vehicles, jobs,
// documents and files come into the context through the record they are attached to. It holds a
// reference to the library and must not outlive it.
class Fixture {
public:
    explicit Fixture(TempLibrary& library) : m_library(library) { }

    std::shared_ptr<TuneFile> file(const FileOwner& owner, const QString& name = QStringLiteral("ori.bin"))
    {
        // The source file has its own name as content and is then added through FileStore, so the
        // record has a real folder on disk. A failed add gives null.
        const auto added
            = FileStore::add(m_library.source(name, name.toUtf8()), FileKind::original, owner, m_library.files());
        return added.ok() ? *added : nullptr;
    }

    std::shared_ptr<Client> client()
    {
        auto made = std::make_shared<Client>();
        m_library.context().insert(made);
        return made;
    }

    std::shared_ptr<Vehicle> vehicle(const std::shared_ptr<Client>& owner)
    {
        auto made = std::make_shared<Vehicle>();
        owner->appendVehicle(made);
        return made;
    }

    std::shared_ptr<Job> job(const std::shared_ptr<Vehicle>& owner)
    {
        auto made = std::make_shared<Job>();
        owner->appendJob(made);
        return made;
    }

    // Without a number the document is a draft, which can be removed; with one it must stay.
    std::shared_ptr<BillingDocument> document(
        const std::shared_ptr<Client>& owner, DocumentKind kind, std::optional<QString> number = std::nullopt)
    {
        auto made = std::make_shared<BillingDocument>(kind);
        made->setNumber(number);
        made->setClient(owner);
        return made;
    }

private:
    TempLibrary& m_library;
};

} // namespace

class TestLibrary : public QObject {
    Q_OBJECT

private:
    // Most tests work in an account's library, where deletions leave tombstones.
    std::unique_ptr<TempLibrary> m_library;
    // Refers to the library above, so it is declared after it and destroyed before it.
    std::unique_ptr<Fixture> m_make;

    TempLibrary& library() { return *m_library; }
    ModelContext& context() { return m_library->context(); }
    Fixture& make() { return *m_make; }

private slots:
    // Qt Test calls this before each test function and each data row, and cleanup after it, so no
    // tombstone passes from one to the next.
    void init()
    {
        m_library = std::make_unique<TempLibrary>(LibraryID::account(42));
        QVERIFY(m_library->isValid());
        m_make = std::make_unique<Fixture>(*m_library);
    }

    void cleanup()
    {
        // The fixture goes first, because it refers to the library.
        m_make.reset();
        m_library.reset();
    }

    // Everywhere but in the local library, and before any library is active, a deletion leaves a tombstone.
    void tuneFile_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("tombstone");
        QTest::newRow("account") << false << true;
        QTest::newRow("local") << true << false;
    }

    void tuneFile()
    {
        QFETCH(bool, local);
        QFETCH(bool, tombstone);
        if (local) {
            // init has already opened an account library. It is closed here, fixture first, and a
            // local one takes its place; the cleanup after the row then drops that one.
            cleanup();
            m_library = std::make_unique<TempLibrary>(LibraryID::local());
            QVERIFY(m_library->isValid());
            m_make = std::make_unique<Fixture>(*m_library);
        }
        const auto vehicle = make().vehicle(make().client());
        // Two files with the same name on one vehicle: each has its own uuid folder, so removing
        // one must leave the other's folder alone.
        const auto doomed = make().file(vehicle);
        const auto kept = make().file(vehicle);
        QVERIFY(doomed && kept);

        Library::remove(doomed, context());
        // The test's own pointer keeps the removed record readable, so its uuid can still be
        // compared below.
        QVERIFY(doomed->isDeleted());
        QCOMPARE(vehicle->files(), QList<std::shared_ptr<TuneFile>>{kept});
        // The folder is gone at once, before any save.
        QCOMPARE(storedFolders(library()), QStringList{kept->uuid()});
        const QList<Tombstone> expected{{QStringLiteral("file"), doomed->uuid()}};
        QCOMPARE(tombstones(context()), tombstone ? expected : QList<Tombstone>());

        // Written with the next save.
        QVERIFY(context().save().ok());
        // The library lets go of its store before the same folder is opened a second time to see
        // what was written.
        library().close();
        const auto reopened = TestStore::open(library().folder());
        QVERIFY(reopened);
        QCOMPARE(reopened->fetchCount<TuneFile>(), 1);
        QCOMPARE(tombstones(*reopened).size(), tombstone ? 1 : 0);
    }

    // A store in a folder of no scope is no local library: its removals are remembered for a server.
    void storeOutsideTheScopeFolders()
    {
        QTemporaryDir dir;
        const auto context = TestStore::open(dir.path());
        QVERIFY(context);
        auto expense = std::make_shared<Expense>();
        // An expense without a receipt, so that only the store side of the removal is at work.
        context->insert(expense);
        Library::remove(expense, *context);
        QCOMPARE(tombstones(*context), (QList<Tombstone>{{QStringLiteral("expense"), expense->uuid()}}));
    }

    void job()
    {
        const auto vehicle = make().vehicle(make().client());
        const auto own = make().file(vehicle);
        const auto job = make().job(vehicle);
        const auto read = make().file(job);
        const auto tuned = make().file(job, QStringLiteral("stage1.bin"));

        Library::remove(job, context());
        // The job comes first, then its files in the order they were added. The vehicle's own file
        // is not part of the job and must not appear.
        const QList<Tombstone> expected{{QStringLiteral("job"), job->uuid()}, {QStringLiteral("file"), read->uuid()},
            {QStringLiteral("file"), tuned->uuid()}};
        QCOMPARE(tombstones(context()), expected);
        QVERIFY(job->isDeleted() && read->isDeleted() && tuned->isDeleted());
        QCOMPARE(vehicle->jobs().size(), 0);
        // The two folders of the job are gone; the one that belongs to the vehicle stays.
        QCOMPARE(storedFolders(library()), QStringList{own->uuid()});
    }

    void vehicle()
    {
        const auto client = make().client();
        const auto vehicle = make().vehicle(client);
        const auto own = make().file(vehicle);
        const auto first = make().job(vehicle);
        const auto firstFile = make().file(first);
        const auto second = make().job(vehicle);
        const auto secondFile = make().file(second);
        const auto other = make().vehicle(client);
        const auto untouched = make().file(other);

        Library::remove(vehicle, context());
        // The order goes down the tree: the vehicle, its own files, then each job directly
        // followed by its files, before the next job starts.
        const QList<Tombstone> expected{{QStringLiteral("vehicle"), vehicle->uuid()},
            {QStringLiteral("file"), own->uuid()}, {QStringLiteral("job"), first->uuid()},
            {QStringLiteral("file"), firstFile->uuid()}, {QStringLiteral("job"), second->uuid()},
            {QStringLiteral("file"), secondFile->uuid()}};
        QCOMPARE(tombstones(context()), expected);
        QCOMPARE(storedFolders(library()), QStringList{untouched->uuid()});
        QCOMPARE(client->vehicles(), QList<std::shared_ptr<Vehicle>>{other});
        QCOMPARE(context().fetchCount<Job>(), 0);
        // The one file left belongs to the other vehicle of the same client.
        QCOMPARE(context().fetchCount<TuneFile>(), 1);
    }

    void expense()
    {
        auto expense = std::make_shared<Expense>();
        context().insert(expense);
        // A receipt has no TuneFile record: it lies in a folder under "depenses" named after the
        // expense's uuid.
        QVERIFY(FileStore::attachReceipt(
            library().source(QStringLiteral("ticket.pdf"), "receipt"), *expense, library().files())
                    .ok());
        const QString folder = library().files() + QStringLiteral("/depenses/") + expense->uuid();
        // Checked before the removal, otherwise the later check that the folder is gone could pass
        // on a wrong path.
        QVERIFY(QFileInfo(folder).isDir());

        Library::remove(expense, context());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(expense->isDeleted());
        // A single tombstone: the receipt goes with its expense and gets none of its own.
        QCOMPARE(tombstones(context()), (QList<Tombstone>{{QStringLiteral("expense"), expense->uuid()}}));
        QCOMPARE(context().fetchCount<Expense>(), 0);
    }

    void billingDocuments()
    {
        const auto client = make().client();
        const auto issued = make().document(client, DocumentKind::invoice, QStringLiteral("F2026-0001"));
        const auto draft = make().document(client, DocumentKind::invoice);
        // Saving first leaves the context without changes, so hasChanges below speaks of the
        // removal alone.
        QVERIFY(context().save().ok());

        // A numbered document stays exactly as it was.
        Library::remove(issued, context());
        QVERIFY(!issued->isDeleted());
        QCOMPARE(issued->client(), client);
        // The refusal must not even mark a record as changed, or the next save would write
        // something.
        QVERIFY(!context().hasChanges());

        Library::remove(draft, context());
        QVERIFY(draft->isDeleted());
        QCOMPARE(tombstones(context()), (QList<Tombstone>{{QStringLiteral("document"), draft->uuid()}}));
        // The draft also leaves the client's list, while the issued invoice keeps its place there.
        QCOMPARE(client->documents(), QList<std::shared_ptr<BillingDocument>>{issued});
    }

    void client()
    {
        const auto client = make().client();
        const auto firstQuote = make().document(client, DocumentKind::quote);
        const auto secondQuote = make().document(client, DocumentKind::quote);
        const auto vehicle = make().vehicle(client);
        const auto photo = make().file(vehicle, QStringLiteral("face.jpg"));
        const auto job = make().job(vehicle);
        const auto read = make().file(job);
        // A second client with a vehicle and a file, to show that the cascade stays within the
        // removed client.
        const auto neighbour = make().vehicle(make().client());
        const auto kept = make().file(neighbour);

        Library::remove(client, context());
        // The documents come before the client itself, then the vehicle with its files and jobs in
        // the same order as when a vehicle is removed alone.
        const QList<Tombstone> expected{{QStringLiteral("document"), firstQuote->uuid()},
            {QStringLiteral("document"), secondQuote->uuid()}, {QStringLiteral("client"), client->uuid()},
            {QStringLiteral("vehicle"), vehicle->uuid()}, {QStringLiteral("file"), photo->uuid()},
            {QStringLiteral("job"), job->uuid()}, {QStringLiteral("file"), read->uuid()}};
        QCOMPARE(tombstones(context()), expected);
        // The records have different types, so the list is spelled out with their common base; the
        // compiler could not deduce one from the mix.
        for (const std::shared_ptr<Record>& record :
            std::initializer_list<std::shared_ptr<Record>>{client, firstQuote, secondQuote, vehicle, photo, job, read})
            QVERIFY(record->isDeleted());
        QCOMPARE(storedFolders(library()), QStringList{kept->uuid()});
        QCOMPARE(context().fetchCount<BillingDocument>(), 0);
        // The client left is the neighbour's.
        QCOMPARE(context().fetchCount<Client>(), 1);
    }

    // A client with one numbered document keeps everything, its drafts and files included.
    void clientWithANumberedDocument()
    {
        const auto client = make().client();
        make().document(client, DocumentKind::invoice, QStringLiteral("F2026-0007"));
        const auto draft = make().document(client, DocumentKind::quote);
        // Gives the client something on disk, so that comparing the folder tree before and after
        // means something.
        make().file(make().vehicle(client));
        QVERIFY(context().save().ok());
        // Paths with their contents, so an altered file would show as well as a missing one.
        const QMap<QString, QByteArray> files = tree(library().files());

        Library::remove(client, context());
        // One numbered invoice is enough to stop the whole removal, so the quote, which could be
        // removed alone, stays too.
        QVERIFY(!client->isDeleted() && !draft->isDeleted());
        QCOMPARE(client->documents().size(), 2);
        QVERIFY(!context().hasChanges());
        QCOMPARE(tree(library().files()), files);
    }

    // A record whose stored path leads elsewhere is deleted; nothing outside its own folder is removed.
    void hostileStoredPaths()
    {
        const auto job = make().job(make().vehicle(make().client()));
        const auto kept = make().file(job);
        QVERIFY(kept);
        // A file in the library's source folder, outside "Files", that no removal may touch.
        const QString outside = library().source(QStringLiteral("x"), "outside");
        const QMap<QString, QByteArray> before = tree(library().path());
        QList<std::shared_ptr<TuneFile>> hostile;
        // Paths that climb out, lack a folder of their own, are empty, come back to "Files"
        // itself, or point into the receipts. None names a folder that belongs to the record.
        for (const QString& storedPath : {QStringLiteral("../../Sources/x"), QStringLiteral("x"), QString(),
                 QStringLiteral("../Files"), QStringLiteral("depenses/") + UuidText::make()}) {
            auto file = std::make_shared<TuneFile>(FileKind::other, QStringLiteral("x"), storedPath, 7, QString());
            job->appendFile(file);
            hostile.append(file);
        }
        auto expense = std::make_shared<Expense>();
        context().insert(expense);
        // The receipt folder is "depenses/" followed by the uuid, so this uuid would give
        // "depenses/..", which is "Files" itself with all it holds.
        expense->setUuid(QStringLiteral(".."));
        expense->setReceiptName(QStringLiteral("x"));

        for (const auto& file : hostile)
            Library::remove(file, context());
        Library::remove(expense, context());
        // Taken from the library's root, so it covers the kept file's folder and the outside file
        // together.
        QCOMPARE(tree(library().path()), before);
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(job->files(), QList<std::shared_ptr<TuneFile>>{kept});
        QVERIFY(expense->isDeleted());
        // The records are still deleted and remembered, whatever their path: five files and one
        // expense make six tombstones.
        QCOMPARE(tombstones(context()).size(), hostile.size() + 1);
    }

    // A record deleted already, or one of another store, is left alone: no second tombstone.
    void recordsOutsideTheContext()
    {
        const auto vehicle = make().vehicle(make().client());
        const auto job = make().job(vehicle);
        const auto file = make().file(job);
        // Takes the job and the file along, so the three calls that follow meet records that are
        // already deleted.
        Library::remove(vehicle, context());
        const QList<Tombstone> after = tombstones(context());
        Library::remove(job, context());
        Library::remove(file, context());
        Library::remove(vehicle, context());
        // This client was never inserted, so the context has nothing to delete and nothing to
        // remember.
        Library::remove(std::make_shared<Client>(), context());
        QCOMPARE(tombstones(context()), after);
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_Library.moc"

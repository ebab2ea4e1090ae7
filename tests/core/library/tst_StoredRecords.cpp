/*
 * Runs FileStore against a temporary library on disk and checks both the records and the bytes it
 * leaves behind: adding, locating, exporting and removing files, expense receipts, and whole
 * backups. Tests that need owners build them with Workshop, then compare folder snapshots, digests
 * or record lists taken before and after a call. Panels, workspace and clock are fakes: a test
 * queues the user's answer first, runs the call through Await, then reads what was asked for.
 * FaultyDisk is process-wide state, installed once before the tests and disarmed after each of
 * them, so a failure provoked in one does not reach the next.
 */
#include "Await.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "FaultyDisk.h"
#include "FileFixtures.h"
#include "FixedClock.h"
#include "TempLibrary.h"
#include "TestStore.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

using FileFixtures::randomBytes;
using FileFixtures::readFile;
using FileFixtures::sha256sum;
using FileFixtures::tree;

namespace {

// A client with a vehicle and a job, in the library's store.
struct Workshop {
    // The members are shared pointers, so a const Workshop still lets a test change the records it
    // points to, as the backup test does with the client's last name.
    std::shared_ptr<Client> client = std::make_shared<Client>();
    std::shared_ptr<Vehicle> vehicle = std::make_shared<Vehicle>();
    std::shared_ptr<Job> job = std::make_shared<Job>();

    explicit Workshop(ModelContext& context)
    {
        // Only the client is inserted by hand; the vehicle and the job are linked once their
        // parent is in place, from the top of the chain down.
        context.insert(client);
        client->appendVehicle(vehicle);
        vehicle->appendJob(job);
    }
};

template <class T> QStringList uuidsOf(const ModelContext& context)
{
    QStringList uuids;
    for (const auto& record : context.fetch<T>())
        uuids << record->uuid();
    // Sorting makes two lists comparable whatever order the fetches return their records in, which
    // matters when an open store is compared with its reopened copy.
    uuids.sort();
    return uuids;
}

// The uuids of every record of the store, by type.
QList<QStringList> everyRecord(const ModelContext& context)
{
    // The position in the outer list stands for the type, so a mismatch shows which type lost or
    // gained records. A record type left out here could vanish from a backup without the
    // comparison noticing.
    return {uuidsOf<Client>(context), uuidsOf<Vehicle>(context), uuidsOf<Job>(context), uuidsOf<TuneFile>(context),
        uuidsOf<PendingDeletion>(context), uuidsOf<BillingDocument>(context), uuidsOf<BillingSettings>(context),
        uuidsOf<Expense>(context)};
}

qint64 sizeOf(const QString& path)
{
    // QFileInfo gives 0 for a file that does not exist, so a check for 0 holds both for an emptied
    // log and for one that has been deleted.
    return QFileInfo(path).size();
}

} // namespace

class TestStoredRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The digests are compared with those of an external tool, so it has to be present. A
        // failure in this function makes Qt Test skip all the test functions instead of failing
        // them one by one.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sha256sum")).isEmpty(), "sha256sum is missing");
        FaultyDisk::install();
    }

    // Qt Test calls this after each test function and data row, even when a failed check returned
    // early, so faults armed in the middle of a test do not outlive it.
    void cleanup() { FaultyDisk::disarm(); }

    void addedFilesBecomeRecords_data()
    {
        // The same checks run once with the job as owner and once with the vehicle; the holder
        // that was not chosen must end up with no files.
        QTest::addColumn<bool>("onJob");
        QTest::newRow("job") << true;
        QTest::newRow("vehicle") << false;
    }

    void addedFilesBecomeRecords()
    {
        QFETCH(bool, onJob);
        TempLibrary library;
        QVERIFY(library.isValid());
        const Workshop workshop(library.context());
        const FileOwner owner = onJob ? FileOwner(workshop.job) : FileOwner(workshop.vehicle);
        const QByteArray content = randomBytes(300000, 7);
        const QString source = library.source(QStringLiteral("EDC17 ori.bin"), content);

        // The same source is added twice under one name. Each copy goes into a folder named after
        // its own uuid, so the two cannot collide.
        const FileResult<std::shared_ptr<TuneFile>> first
            = FileStore::add(source, FileKind::original, owner, library.files());
        const FileResult<std::shared_ptr<TuneFile>> second
            = FileStore::add(source, FileKind::modified, owner, library.files());
        // Both results are checked before the loop dereferences them, since a failed one holds no
        // file.
        QVERIFY(first.ok() && second.ok());
        for (const std::shared_ptr<TuneFile>& file : {*first, *second}) {
            QVERIFY(UuidText::parseCanonical(file->uuid()).has_value());
            QCOMPARE(file->storedPath(), file->uuid() + QStringLiteral("/EDC17 ori.bin"));
            QCOMPARE(file->originalName(), QStringLiteral("EDC17 ori.bin"));
            QCOMPARE(file->size(), content.size());
            QCOMPARE(file->sha256(), sha256sum(source));
            // A file just added carries no note and no trace of an earlier synchronisation or
            // upload.
            QVERIFY(file->note().isEmpty() && file->syncedHash().isEmpty() && file->uploadedSha().isEmpty());
            QCOMPARE(file->modelContext(), &library.context());
            const std::optional<QString> copy = FileStore::url(*file, library.files());
            // The stored path is relative to the Files folder: U/EDC17 ori.bin becomes
            // Files/U/EDC17 ori.bin, where U is the record's uuid.
            QCOMPARE(copy, library.files() + QLatin1Char('/') + file->storedPath());
            QCOMPARE(readFile(*copy), content);
        }
        QVERIFY((*first)->uuid() != (*second)->uuid());
        QCOMPARE((*first)->kind(), FileKind::original);
        QCOMPARE((*second)->kind(), FileKind::modified);
        QCOMPARE(owner.files().size(), 2);
        // The owner lists both files, and the other holder in the same workshop lists none, so a
        // file is not attached to both levels.
        QCOMPARE((onJob ? workshop.vehicle->files() : workshop.job->files()).size(), 0);

        // The records reach the file with the store's next save, each beside its folder.
        QVERIFY(library.context().save().ok());
        // The library is closed before its folder is opened again, so what follows is read from
        // the disk and not from the objects still held in memory.
        library.close();
        const auto reopened = TestStore::open(library.folder());
        QVERIFY(reopened);
        const auto stored = reopened->fetch<TuneFile>();
        QCOMPARE(stored.size(), 2);
        for (const auto& file : stored) {
            // Takes the part before the first slash: for U/EDC17 ori.bin that is U, which must
            // equal the uuid of the reloaded record.
            QCOMPARE(file->storedPath().section(QLatin1Char('/'), 0, 0), file->uuid());
            QCOMPARE(sha256sum(*FileStore::url(*file, library.files())), file->sha256());
        }
    }

    void addingStopsAtTheFirstFailure()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        const Workshop workshop(library.context());
        const FileOwner owner(workshop.job);
        const QString missing = QDir(library.sources()).filePath(QStringLiteral("missing.bin"));
        // The unreadable path stands between two good ones, which lets the test tell what was done
        // before the failure from what would have come after it.
        const QStringList paths{library.source(QStringLiteral("ori.bin"), "stock"), missing,
            library.source(QStringLiteral("stage1.bin"), "tuned")};

        const FileResult<QList<std::shared_ptr<TuneFile>>> added
            = FileStore::add(paths, FileKind::other, owner, library.files());
        QVERIFY(!added.ok());
        // The error carries the path that failed, so a caller adding several files can name the
        // right one.
        QCOMPARE(added.error(), (FileError{FileError::Code::cannotRead, missing}));
        // The first stays added; the third was never tried.
        QCOMPARE(owner.files().size(), 1);
        QCOMPARE(owner.files().first()->originalName(), QStringLiteral("ori.bin"));
        QCOMPARE(library.context().fetchCount<TuneFile>(), 1);
        // The listing includes hidden entries, so a folder or temporary file left by the failed
        // attempt would show up. Just the first file's folder may be there.
        QCOMPARE(QDir(library.files()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{owner.files().first()->uuid()});

        // The same two good sources now succeed together. The first was already added once, so the
        // owner goes from 1 file to 1 + 2 = 3.
        const FileResult<QList<std::shared_ptr<TuneFile>>> all
            = FileStore::add(QStringList{paths[0], paths[2]}, FileKind::other, owner, library.files());
        QVERIFY(all.ok());
        QCOMPARE(all->size(), 2);
        QCOMPARE(all->at(1)->originalName(), QStringLiteral("stage1.bin"));
        QCOMPARE(owner.files().size(), 3);
    }

    // A record finds its stored file in the library it lives in, and none once it has left it; a folder given finds
    // it in that library, creating nothing there.
    void pathsOfStoredFiles()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        // No file is written at this path. Locating is expected to work from the record and the
        // library alone, without the file being there.
        const QString storedPath = UuidText::make() + QStringLiteral("/ori.bin");
        auto file = std::make_shared<TuneFile>(
            FileKind::original, QStringLiteral("ori.bin"), storedPath, 5, QString(64, u'0'));
        const QString account = FileStore::libraryFolder(library.root(), LibraryID::account(42));
        const QString accountFiles = account + QStringLiteral("/Files");
        // The record is in no context yet, so there is no library to look in.
        QVERIFY(!FileStore::locate(*file).has_value());
        library.context().insert(file);
        QCOMPARE(FileStore::locate(*file), library.files() + QLatin1Char('/') + storedPath);
        // With a folder given, the result follows that folder and not the library the record lives
        // in.
        QCOMPARE(FileStore::url(*file, accountFiles), accountFiles + QLatin1Char('/') + storedPath);
        QVERIFY(!QFileInfo::exists(account));

        // None of these has the form uuid/name. The last one starts like a valid path, but
        // U/ori.bin/../../x reduces to x, which is outside the folder U, so checking the first
        // part alone would not be enough.
        for (const QString& hostile : {QStringLiteral("../Sources/ori.bin"), QStringLiteral("ori.bin"),
                 QStringLiteral("depenses/x"), QString(), storedPath + QStringLiteral("/../../x")}) {
            file->setStoredPath(hostile);
            QVERIFY2(!FileStore::locate(*file).has_value(), qPrintable(hostile));
            QVERIFY2(!FileStore::url(*file, accountFiles).has_value(), qPrintable(hostile));
        }
        // The valid path is put back before the record is removed, so the empty result that
        // follows comes from leaving the library and not from the last bad path.
        file->setStoredPath(storedPath);
        library.context().remove(file);
        QVERIFY(!FileStore::locate(*file).has_value());
    }

    void receipts()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        auto expense = std::make_shared<Expense>();
        library.context().insert(expense);
        // A digest is set by hand so that its disappearance can be seen: attaching a receipt must
        // clear it, since it described the previous content.
        expense->setUploadedSha(QStringLiteral("held by the server"));
        const QString ticket = library.source(QStringLiteral("ticket.jpg"), randomBytes(4000, 8));
        // The colon is there to be replaced: the receipt is stored as "facture- mars.pdf", and the
        // record must hold that stored name rather than the source's.
        const QString invoice = library.source(QStringLiteral("facture: mars.pdf"), randomBytes(70000, 9));
        const QString folder = library.files() + QStringLiteral("/depenses/") + expense->uuid();

        QVERIFY(FileStore::attachReceipt(ticket, *expense, library.files()).ok());
        QCOMPARE(expense->receiptName(), QStringLiteral("ticket.jpg"));
        QCOMPARE(expense->receiptSha256(), sha256sum(ticket));
        QCOMPARE(expense->receiptSize(), 4000);
        QVERIFY(expense->uploadedSha().isEmpty());
        QVERIFY(expense->hasReceipt());

        expense->setUploadedSha(QStringLiteral("held by the server"));
        QVERIFY(FileStore::attachReceipt(invoice, *expense, library.files()).ok());
        QCOMPARE(expense->receiptName(), QStringLiteral("facture- mars.pdf"));
        QCOMPARE(expense->receiptSize(), 70000);
        QVERIFY(expense->uploadedSha().isEmpty());
        // The replacement has another name, so the old ticket.jpg would remain beside it if it
        // were not removed. Hidden entries are listed too, to catch temporary files.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{expense->receiptName()});
        QCOMPARE(sha256sum(library.files() + QLatin1Char('/') + expense->receiptPath()), expense->receiptSha256());

        // A replacement that fails leaves the expense and its receipt as they were.
        expense->setUploadedSha(QStringLiteral("held by the server"));
        // The snapshot is taken after the successful replacement, so it holds the receipt that the
        // failed attempt must leave intact.
        const QMap<QString, QByteArray> before = tree(folder);
        const FileResult<void> failed = FileStore::attachReceipt(
            QDir(library.sources()).filePath(QStringLiteral("gone.pdf")), *expense, library.files());
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error().code, FileError::Code::cannotRead);
        QCOMPARE(expense->receiptName(), QStringLiteral("facture- mars.pdf"));
        QCOMPARE(expense->receiptSize(), 70000);
        QCOMPARE(expense->uploadedSha(), QStringLiteral("held by the server"));
        QCOMPARE(tree(folder), before);

        FileStore::removeReceipt(*expense, library.files());
        // The expense's own folder goes with the receipt, and the fields describing the receipt
        // are reset with it.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(expense->receiptName().isEmpty() && expense->receiptSha256().isEmpty());
        QVERIFY(expense->uploadedSha().isEmpty());
        QCOMPARE(expense->receiptSize(), 0);

        // Without a receipt name or digest nothing happens at all.
        expense->setUploadedSha(QStringLiteral("x"));
        // Saving first empties the list of pending changes. The last check can then prove that the
        // second removal did not touch the record at all.
        QVERIFY(library.context().save().ok());
        FileStore::removeReceipt(*expense, library.files());
        QCOMPARE(expense->uploadedSha(), QStringLiteral("x"));
        QVERIFY(!library.context().hasChanges());
    }

    // An expense whose uuid would lead out of its folder stores and removes nothing.
    void hostileExpenseUuid_data()
    {
        // Each value is tried as a folder name under depenses. ".." would lead to the Files
        // folder, the empty text to the receipts folder itself, "a/b" to a nested folder, and a
        // uuid followed by "/.." back to the receipts folder.
        QTest::addColumn<QString>("uuid");
        QTest::newRow("parent") << "..";
        QTest::newRow("receipts folder") << "";
        QTest::newRow("two levels") << "a/b";
        QTest::newRow("lower case") << UuidText::make().toLower() + "/..";
    }

    void hostileExpenseUuid()
    {
        QFETCH(QString, uuid);
        TempLibrary library;
        QVERIFY(library.isValid());
        const QString source = library.source(QStringLiteral("ticket.jpg"), "receipt");
        // Another expense's receipt is stored first, so that a removal reaching the shared
        // receipts folder would have something to destroy and would change the snapshot.
        auto kept = std::make_shared<Expense>();
        QVERIFY(FileStore::attachReceipt(source, *kept, library.files()).ok());
        const QMap<QString, QByteArray> before = tree(library.path());

        Expense expense;
        expense.setUuid(uuid);
        const FileResult<void> attached = FileStore::attachReceipt(source, expense, library.files());
        QVERIFY(!attached.ok());
        QCOMPARE(attached.error().code, FileError::Code::invalidIdentifier);
        QVERIFY(expense.receiptName().isEmpty());
        // The name is set by hand because removing does nothing for an expense without a receipt
        // name or digest; without it the bad uuid would not be put to the test.
        expense.setReceiptName(QStringLiteral("ticket.jpg"));
        FileStore::removeReceipt(expense, library.files());
        QCOMPARE(tree(library.path()), before);
    }

    void removingStoredFiles()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        const Workshop workshop(library.context());
        const QString source = library.source(QStringLiteral("ori.bin"), "stock read");
        // Two copies of one source give two records with the same file name, so the test shows
        // that removal goes by the uuid folder and not by the name.
        const auto kept = FileStore::add(source, FileKind::original, workshop.job, library.files());
        const auto removed = FileStore::add(source, FileKind::original, workshop.job, library.files());
        QVERIFY(kept.ok() && removed.ok());
        const QString storedPath = (*removed)->storedPath();

        FileStore::removeStoredFile(**removed, library.files());
        // The whole folder of the uuid must be gone, not just the file inside it.
        QVERIFY(!QFileInfo::exists(library.files() + QLatin1Char('/') + (*removed)->uuid()));
        QVERIFY(QFileInfo::exists(*FileStore::url(**kept, library.files())));
        // The record itself stays as it was.
        QCOMPARE((*removed)->storedPath(), storedPath);
        QCOMPARE((*removed)->modelContext(), &library.context());

        const QMap<QString, QByteArray> before = tree(library.path());
        // The paths point to a file without a folder, the sources, the Files folder itself, the
        // receipts folder and nothing at all. The snapshot covers the whole temporary folder, so a
        // deletion outside Files would show as well.
        for (const QString& hostile : {QStringLiteral("ori.bin"), QStringLiteral("../Sources/ori.bin"),
                 QStringLiteral("../Files"), QStringLiteral("depenses/x"), QString()}) {
            TuneFile file(FileKind::original, QStringLiteral("ori.bin"), hostile, 10, QString());
            FileStore::removeStoredFile(file, library.files());
        }
        QCOMPARE(tree(library.path()), before);
    }

    void exportThroughThePanel()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        const Workshop workshop(library.context());
        const QByteArray content = randomBytes(200000, 10);
        const auto file = FileStore::add(
            library.source(QStringLiteral("stage1.bin"), content), FileKind::modified, workshop.job, library.files());
        QVERIFY(file.ok());
        FakePanels panels;

        const QString target = QDir(library.path()).filePath(QStringLiteral("copie.bin"));
        // A queued answer serves one request. The second export below finds none left, which the
        // fake treats as the user cancelling.
        panels.answerSave(target);
        QVERIFY(Await::result(FileStore::exportFile(panels, *file, library.files())).ok());
        QCOMPARE(readFile(target), content);
        // The panel is offered the file's original name, not its stored path, which begins with a
        // uuid.
        const Panels::SaveRequest asked{QStringLiteral("stage1.bin"), QStringLiteral("Exporter")};
        QCOMPARE(panels.saveRequests(), QList<Panels::SaveRequest>{asked});

        // Cancelled: nothing written, no failure.
        QVERIFY(QFile::remove(target));
        QVERIFY(Await::result(FileStore::exportFile(panels, *file, library.files())).ok());
        QVERIFY(!QFileInfo::exists(target));

        // The stored file itself is refused and stays whole.
        const QString stored = *FileStore::url(**file, library.files());
        panels.answerSave(stored);
        const FileResult<void> onItself = Await::result(FileStore::exportFile(panels, *file, library.files()));
        QVERIFY(!onItself.ok());
        // Copying a file onto itself could empty it before it is read, so the content is compared
        // as well as the error.
        QCOMPARE(onItself.error().code, FileError::Code::sameFile);
        QCOMPARE(readFile(stored), content);
    }

    void pickingFiles()
    {
        FakePanels panels;
        // The names are deliberately out of order: the result must keep the order of the panel and
        // not sort it.
        const QStringList chosen{QStringLiteral("/data/b.bin"), QStringLiteral("/data/a.bin")};
        panels.answerOpen(chosen);
        QCOMPARE(Await::result(FileStore::pickFiles(panels)), chosen);
        QVERIFY(Await::result(FileStore::pickFiles(panels)).isEmpty());

        // The fields left alone keep their defaults and are compared too. The cancelled call must
        // have asked exactly the same as the answered one.
        Panels::OpenRequest expected;
        expected.confirmLabel = QStringLiteral("Ajouter");
        expected.allowsMultiple = true;
        QCOMPARE(panels.openRequests(), (QList<Panels::OpenRequest>{expected, expected}));
    }

    // The copy of a library whose store has saved and pending changes opens as a library with every record, from
    // its store file alone, and holds every stored file and receipt byte for byte.
    void backupOfAnOpenLibrary()
    {
        TempLibrary library(LibraryID::account(7));
        QVERIFY(library.isValid());
        ModelContext& context = library.context();
        const Workshop workshop(context);
        workshop.client->setLastName(QStringLiteral("Peeters"));
        QVERIFY(FileStore::add(library.source(QStringLiteral("ori.bin"), randomBytes(150000, 11)), FileKind::original,
            workshop.job, library.files())
                    .ok());
        const auto photo = FileStore::add(library.source(QStringLiteral("face.jpg"), randomBytes(9000, 12)),
            FileKind::photo, workshop.vehicle, library.files());
        QVERIFY(photo.ok());
        auto expense = std::make_shared<Expense>();
        context.insert(expense);
        QVERIFY(
            FileStore::attachReceipt(library.source(QStringLiteral("ticket.pdf"), "receipt"), *expense, library.files())
                .ok());
        context.insert(std::make_shared<BillingDocument>(DocumentKind::quote));
        QVERIFY(context.save().ok());
        QVERIFY(FileFixtures::writeFile(
            QDir(library.folder()).filePath(QStringLiteral("branding.json")), R"({"accent":"#EE5A0E"})"));

        // What the user sees but the store has not written yet.
        workshop.client->setLastName(QStringLiteral("Peeters-Janssens"));
        // Three kinds of pending change are mixed here: an altered record, new ones and a removed
        // one. The photo's uuid is read for the deletion record before the photo itself is
        // removed.
        auto newcomer = std::make_shared<Client>();
        newcomer->setLastName(QStringLiteral("Dubois"));
        context.insert(newcomer);
        context.insert(std::make_shared<PendingDeletion>(QStringLiteral("file"), (*photo)->uuid()));
        context.remove(*photo);
        QVERIFY(context.hasChanges());
        // Taken from the open context with its changes still pending, so the expected list has the
        // newcomer and lacks the photo, although the store file does not say so yet.
        const QList<QStringList> records = everyRecord(context);

        FakePanels panels;
        FakeWorkspace workspace;
        // The clock fixes the folder name: 7 March 2025 at 14:05:42 gives "2025-03-07 14h05",
        // without the seconds.
        const FixedClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 42)));
        const QString destination = QDir(library.path()).filePath(QStringLiteral("Clé USB"));
        QVERIFY(QDir().mkpath(destination));
        panels.answerOpen({destination});
        const FileResult<std::optional<QString>> made = Await::result(
            FileStore::backup(panels, workspace, clock, FileStore::prepareBackup(context), library.folder()));
        // The message is built whether or not the check passes, so the error is read only when
        // there is one.
        QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error().message()));
        const QString backup = QDir(destination).filePath(QStringLiteral("MERVALON Sauvegarde 2025-03-07 14h05"));
        QCOMPARE(made.value(), backup);
        QCOMPARE(workspace.revealed, QStringList{backup});
        QCOMPARE(panels.openRequests().size(), 1);
        const Panels::OpenRequest& asked = panels.openRequests().first();
        QCOMPARE(asked.confirmLabel, QStringLiteral("Sauvegarder ici"));
        QCOMPARE(asked.message,
            QStringLiteral("Choisissez où enregistrer la sauvegarde complète MERVALON (clients + fichiers)."));
        QVERIFY(asked.chooseFolders && asked.canCreateFolders && !asked.allowsMultiple);

        // Saved and folded into the store file before the copy: the copied store file holds everything without
        // its log. (Taken before anything opens the copy, which would fold the copied log in.)
        QVERIFY(!context.hasChanges());
        QCOMPARE(sizeOf(library.folder() + QStringLiteral("/Mervalon.store-wal")), 0);
        const QString copiedStore = QDir(backup).filePath(QStringLiteral("Mervalon.store"));
        // The store file is copied by itself into an empty folder. If a record were still in the
        // log, opening this copy would miss it, whereas the full backup could hide the loss.
        const QString alone = QDir(library.path()).filePath(QStringLiteral("store alone"));
        QVERIFY(QDir().mkpath(alone));
        QVERIFY(QFile::copy(copiedStore, QDir(alone).filePath(QStringLiteral("Mervalon.store"))));
        QCOMPARE(TestStore::integrity(copiedStore), QStringLiteral("ok"));
        QCOMPARE(tree(QDir(backup).filePath(QStringLiteral("Files"))), tree(library.files()));
        QCOMPARE(readFile(QDir(backup).filePath(QStringLiteral("branding.json"))), R"({"accent":"#EE5A0E"})");

        for (const QString& folder : {alone, backup}) {
            const auto copy = TestStore::open(folder);
            QVERIFY(copy);
            QCOMPARE(everyRecord(*copy), records);
            // The store holds two clients, so the renamed one is looked up by uuid. Its new name
            // was still unsaved when the backup was asked for.
            const auto clients = copy->fetch(FetchDescriptor<Client>::where(&Client::uuid, workshop.client->uuid()));
            QCOMPARE(clients.size(), 1);
            QCOMPARE(clients.first()->lastName(), QStringLiteral("Peeters-Janssens"));
            const auto expenses = copy->fetch<Expense>();
            QCOMPARE(expenses.size(), 1);
            QCOMPARE(expenses.first()->receiptSha256(), expense->receiptSha256());
        }
    }

    void failedOrCancelledBackups()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        ModelContext& context = library.context();
        context.insert(std::make_shared<Client>());
        FakePanels panels;
        FakeWorkspace workspace;
        const FixedClock clock;
        const QString destination = QDir(library.path()).filePath(QStringLiteral("Sauvegardes"));
        QVERIFY(QDir().mkpath(destination));

        // Cancelled: nothing prepared, copied or shown.
        const FileResult<std::optional<QString>> cancelled = Await::result(
            FileStore::backup(panels, workspace, clock, FileStore::prepareBackup(context), library.folder()));
        QVERIFY(cancelled.ok());
        QVERIFY(!cancelled.value().has_value());
        QVERIFY(context.hasChanges());

        // The changes cannot be written: the backup stops before copying and the changes stay pending.
        panels.answerOpen({destination});
        // The fault covers this one backup and is lifted before the checks, so that the save
        // further down can write again.
        FaultyDisk::failFromWrite(1);
        const FileResult<std::optional<QString>> unsaved = Await::result(
            FileStore::backup(panels, workspace, clock, FileStore::prepareBackup(context), library.folder()));
        FaultyDisk::disarm();
        QVERIFY(!unsaved.ok());
        QCOMPARE(unsaved.error().code, FileError::Code::notSaved);
        // Only the start is compared, as the rest depends on the cause. The character before the
        // colon is a non-breaking space.
        QVERIFY(unsaved.error().message().startsWith(
            QStringLiteral("Les modifications en cours n'ont pas pu être enregistrées avant la sauvegarde\u00A0: ")));
        QVERIFY(context.hasChanges());

        // A reader of the store holds the log: the checkpoint cannot run, and the backup says so.
        QVERIFY(context.save().ok());
        {
            // A second connection needs a name of its own, as Qt would otherwise replace the
            // default connection.
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            reader.setDatabaseName(context.filePath());
            QVERIFY(reader.open());
            QVERIFY(reader.transaction());
            QSqlQuery query(reader);
            // In SQLite a plain transaction takes its read snapshot at the first read, not when it
            // begins. This query is what makes the reader hold on to the log.
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next());
            // The new client gives the backup something to write after the reader's snapshot;
            // those pages cannot be folded into the store file and cleared from the log while the
            // reader remains.
            context.insert(std::make_shared<Client>());
            panels.answerOpen({destination});
            const FileResult<std::optional<QString>> busy = Await::result(
                FileStore::backup(panels, workspace, clock, FileStore::prepareBackup(context), library.folder()));
            QVERIFY(!busy.ok());
            QCOMPARE(busy.error().code, FileError::Code::notSaved);
            // The statement is ended before the transaction and the connection, since an active
            // statement would keep the reader alive.
            query.finish();
            reader.rollback();
            reader.close();
        }
        // Removed outside the block, once the database and query objects are destroyed; Qt warns
        // about a connection that is still in use otherwise.
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        // Covers the cancelled attempt and both failures: none of them may leave a partial folder
        // or show one to the user.
        QVERIFY(QDir(destination).isEmpty());
        QVERIFY(workspace.revealed.isEmpty());

        // With the reader gone the same call succeeds, so the earlier failures left nothing behind
        // that blocks a new attempt.
        panels.answerOpen({destination});
        const FileResult<std::optional<QString>> made = Await::result(
            FileStore::backup(panels, workspace, clock, FileStore::prepareBackup(context), library.folder()));
        QVERIFY(made.ok() && made.value().has_value());
        QCOMPARE(workspace.revealed, QStringList{*made.value()});
    }
};

// Runs with a core application and no GUI, which is enough because the panels and the workspace
// are fakes.
QTEST_GUILESS_MAIN(TestStoredRecords)
#include "tst_StoredRecords.moc"

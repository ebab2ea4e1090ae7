/*
 * Checks that two machines sharing one account end up with the same library after they take turns
 * syncing. Each test starts a fake server, makes its records on side A, runs sync and compares
 * what B, the account or the request log then holds. Changes travel only when a side syncs, so the
 * order of the sync calls decides which edit is already pushed when the other side pulls. Faults
 * set on the server hold or fail one chosen request, which lets a test act in the middle of a run
 * or stop it between batches.
 */
#include "SyncFixture.h"
#include "TestPaths.h"

#include "library/Library.h"

#include <QJsonArray>

using Fault = FakeServer::Fault;

namespace {

// Copies a folder with its subfolders and hidden files, replacing whatever the target held.
void copyTree(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so files left by an earlier run would stay in place of the
    // new ones.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        // QFile::copy creates no folders, so a directory has to be made before the files inside it
        // are copied.
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

} // namespace

// Each slot builds its own server and sides, so no records pass from one test to the next.
class TestSyncTwoLibraries : public QObject {
    Q_OBJECT

private slots:
    void editsOnBothSidesConverge();
    void pushGoesInBatches();
    void pulledRecordsFollowTheirParents();
};

// Takes one library through a first transfer, edits on both sides, deletions and a deletion that
// meets a local edit. The stages build on each other: the records made at the top are used to the
// end.
void TestSyncTwoLibraries::editsOnBothSidesConverge()
{
    SyncServer s;
    auto a = s.side();
    auto b = s.side();

    const auto dupont = a->client(QStringLiteral("Dupont"));
    const auto golf = a->vehicle(dupont, QStringLiteral("VW"));
    auto job = std::make_shared<Job>();
    job->setService(QStringLiteral("Stage 1"));
    job->setVehicle(golf);
    const auto original = a->file(FileOwner(job), QStringLiteral("ori.bin"), QByteArray(1024, 'o'));
    // The colon is there for the pull: B must store the file as a_b.jpg in the folder named by its
    // uuid.
    const auto photo = a->file(FileOwner(golf), QStringLiteral("a:b.jpg"), QByteArray(700, 'p'));
    auto invoice = a->add(std::make_shared<BillingDocument>(DocumentKind::invoice));
    invoice->setClient(dupont);
    invoice->setNumber(QStringLiteral("F-2025-001"));
    // The quote gets no number, unlike the invoice. That difference decides their fate below,
    // where a pulled deletion removes the quote but not the invoice.
    auto draft = a->add(std::make_shared<BillingDocument>(DocumentKind::quote));
    draft->setClient(dupont);
    const auto expense = a->expense(QStringLiteral("Pièces SA"), QByteArray("%PDF reçu"));
    expense->setReference(QStringLiteral("F-118"));
    auto settings = a->add(std::make_shared<BillingSettings>());
    PartyInfo seller = settings->seller();
    seller.company = QStringLiteral("Garage Durand");
    settings->setSeller(seller);
    settings->setFooter(QStringLiteral("Merci de votre confiance."));
    settings->setInvoiceStart(40);
    QVERIFY(a->context->save());

    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(a->engine->lastSync());
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->state(), a->state());
    QCOMPARE(b->context->fetchCount<Client>(), 1);
    QCOMPARE(b->context->fetchCount<BillingSettings>(), 1);
    QCOMPARE(b->context->fetch<BillingSettings>().first()->seller().company, QStringLiteral("Garage Durand"));
    QCOMPARE(b->find<Expense>(expense->uuid())->reference(), QStringLiteral("F-118"));
    // The stored name of a pulled file is made safe; the bytes are the same.
    const auto pulledPhoto = QList<std::shared_ptr<TuneFile>>{b->find<TuneFile>(photo->uuid())};
    QCOMPARE(pulledPhoto.size(), 1);
    QCOMPARE(pulledPhoto.first()->storedPath(), photo->uuid() + QStringLiteral("/a_b.jpg"));
    // B marks the pulled bytes as already uploaded, with the same hash A recorded.
    QCOMPARE(pulledPhoto.first()->uploadedSha(), photo->sha256());

    // Edits on both sides, one record edited on both: the last push wins, and an unpushed edit survives a pull.
    const auto bClient = b->context->fetch<Client>().first();
    bClient->setCity(QStringLiteral("Namur"));
    // The expense and the billing settings change on the other side and come back.
    b->find<Expense>(expense->uuid())->setReference(QStringLiteral("F-119"));
    b->context->fetch<BillingSettings>().first()->setFooter(QStringLiteral("Payable à 30 jours."));
    // B pushes Namur first. A then sets Liège before it has pulled, so its next run meets B's city
    // while its own is still unsent.
    b->sync();
    dupont->setCity(QStringLiteral("Liège"));
    golf->setModel(QStringLiteral("Golf"));
    a->sync(); // A's city was not pushed when B's came: A keeps its own and pushes it
    QCOMPARE(dupont->city(), QStringLiteral("Liège"));
    b->sync();
    QCOMPARE(bClient->city(), QStringLiteral("Liège"));
    QCOMPARE(expense->reference(), QStringLiteral("F-119"));
    QCOMPARE(settings->footer(), QStringLiteral("Payable à 30 jours."));
    QCOMPARE(b->state(), a->state());

    // Deletions through the screens' path leave tombstones; a numbered document deleted elsewhere stays.
    const auto bDraft = QList<std::shared_ptr<BillingDocument>>{b->find<BillingDocument>(draft->uuid())};
    QCOMPARE(bDraft.size(), 1);
    Library::remove(bDraft.first(), *b->context);
    const auto bOriginal = QList<std::shared_ptr<TuneFile>>{b->find<TuneFile>(original->uuid())};
    Library::remove(bOriginal.first(), *b->context);
    QVERIFY(b->context->fetchCount<PendingDeletion>() == 2);
    b->sync();
    QCOMPARE(b->context->fetchCount<PendingDeletion>(), 0);
    // The tombstone is written straight into the account, so no side has deleted the invoice
    // itself.
    s.account().putRecord(QStringLiteral("document"), invoice->uuid(), {}, true);
    a->sync();
    QVERIFY(draft->isDeleted());
    QVERIFY(original->isDeleted());
    QVERIFY(!QFileInfo::exists(a->files() + u'/' + original->uuid()));
    QVERIFY(!invoice->isDeleted());
    QCOMPARE(a->context->fetchCount<BillingDocument>(), 1);
    // The account lost it: it goes up again.
    QCOMPARE(a->engine->unsentChanges(), QStringList{invoice->uuid()});
    // The run that pulled the tombstone left the invoice unsent, so it takes a second one to put
    // it back in the account.
    a->sync();
    QVERIFY(!s.account().record(QStringLiteral("document"), invoice->uuid())->deleted);
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    b->sync();
    QCOMPARE(b->context->fetchCount<BillingDocument>(), 1);
    QCOMPARE(b->state(), a->state());

    // A deletion pulled while the record was edited and not pushed yet still wins.
    Library::remove(b->context->fetch<Expense>().first(), *b->context);
    b->sync();
    // Holding A's pull leaves a gap in which the expense can be edited after the run has begun but
    // before the reply with its deletion arrives.
    s.server().inject("GET", QStringLiteral("/api/app/sync"), Fault::hold());
    auto run = a->engine->sync();
    // The run is not awaited here; qWaitFor keeps the event loop turning so that it can reach the
    // held request.
    QVERIFY(QTest::qWaitFor([&] { return s.server().heldCount() == 1; }, 10000));
    a->context->fetch<Expense>().first()->setReference(QStringLiteral("local"));
    s.server().releaseHeld();
    QVERIFY(QTest::qWaitFor([&] { return !a->engine->isRunning(); }, 10000));
    QCOMPARE(a->context->fetchCount<Expense>(), 0);
    a->sync();
    QCOMPARE(b->state(), a->state());

    // Both libraries are closed before their folders are copied, so the copies are not taken from
    // stores still in use.
    a->close();
    b->close();
    const QString out = TestPaths::outputDir(QStringLiteral("sync/two-libraries"));
    copyTree(a->folder, out + QStringLiteral("/A"));
    copyTree(b->folder, out + QStringLiteral("/B"));
}

// Sends 453 records, 3 deletions and 450 clients, in batches of at most 200, and fails the second
// batch to show that the first stays settled.
void TestSyncTwoLibraries::pushGoesInBatches()
{
    SyncServer s;
    auto a = s.side();
    for (int i = 0; i < 3; ++i)
        a->add(std::make_shared<PendingDeletion>(QStringLiteral("client"), UuidText::make()));
    for (int i = 0; i < 450; ++i)
        a->client(QString::number(i));
    s.server().injectAt("POST", QStringLiteral("/api/app/sync"), 2, Fault::status(500));
    a->sync();
    QCOMPARE(a->status().kind, SyncEngine::Status::Kind::failed);
    QList<FakeServer::Request> pushes = s.server().requests("POST", QStringLiteral("/api/app/sync"));
    QCOMPARE(pushes.size(), 2);
    const QJsonArray first = pushes.at(0).json().value(QStringLiteral("records")).toArray();
    QCOMPARE(first.size(), 200);
    // Deletions lead the first batch, which leaves 197 of its 200 places for clients.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(first.at(i).toObject().value(QStringLiteral("deleted")), QJsonValue(true));
    // A missing key would read as undefined, not null, so this also proves that a client's record
    // carries the key.
    QCOMPARE(first.at(3).toObject().value(QStringLiteral("parentUuid")), QJsonValue(QJsonValue::Null));
    QCOMPARE(a->context->fetchCount<PendingDeletion>(), 0);
    const auto clients = a->context->fetch<Client>();
    // Clients 0 to 196 went with the 3 deletions in the accepted batch and have a synced hash;
    // client 197 opens the failed one and has none.
    QVERIFY(!clients.at(196)->syncedHash().isEmpty());
    QVERIFY(clients.at(197)->syncedHash().isEmpty());

    s.server().clearLog();
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    pushes = s.server().requests("POST", QStringLiteral("/api/app/sync"));
    QCOMPARE(pushes.size(), 2);
    QCOMPARE(pushes.at(0).json().value(QStringLiteral("records")).toArray().size(), 200);
    // 450 - 197 = 253 clients were left, sent as 200 and 53.
    QCOMPARE(pushes.at(1).json().value(QStringLiteral("records")).toArray().size(), 53);
    s.server().clearLog();
    a->sync();
    // With nothing changed since, a run makes no push at all.
    QCOMPARE(s.count("POST", QStringLiteral("/api/app/sync")), 0);
}

// Children follow a moved parent; a re-keyed parent sends its children again; repeated uuids are repaired once.
void TestSyncTwoLibraries::pulledRecordsFollowTheirParents()
{
    SyncServer s;
    auto a = s.side();
    auto b = s.side();
    const auto first = a->client(QStringLiteral("Un"));
    const auto second = a->client(QStringLiteral("Deux"));
    const auto car = a->vehicle(first, QStringLiteral("Audi"));
    auto job = std::make_shared<Job>();
    job->setVehicle(car);
    const auto file = a->file(FileOwner(job), QStringLiteral("x.bin"), QByteArray(100, 'x'));
    // A repeat of the first client's uuid, and of the file's, made elsewhere.
    const auto twin = a->client(QStringLiteral("Jumeau"));
    // The shared uuid exists only on A until the sync, which must give the twin a new one before
    // the account can hold both.
    twin->setUuid(first->uuid());
    const auto twinFile = a->file(FileOwner(job), QStringLiteral("y.bin"), QByteArray(100, 'y'));
    twinFile->setUuid(file->uuid());
    a->sync();
    QVERIFY(twin->uuid() != first->uuid());
    QVERIFY(twinFile->uuid() != file->uuid());
    // The repeat's bytes went into its own folder; the keeper kept the original.
    QCOMPARE(twinFile->storedPath(), twinFile->uuid() + QStringLiteral("/y.bin"));
    QCOMPARE(file->storedPath(), file->uuid() + QStringLiteral("/x.bin"));
    QCOMPARE(twinFile->uploadedSha(), twinFile->sha256());
    // Under a shared uuid one file's bytes would replace the other's in the account, so both
    // contents are checked.
    QCOMPARE(s.account().files.value(twinFile->uuid()), QByteArray(100, 'y'));
    QCOMPARE(s.account().files.value(file->uuid()), QByteArray(100, 'x'));
    b->sync();
    QCOMPARE(b->state(), a->state());

    // Only the car's link changes; B must move its own copy to the other client.
    car->setClient(second);
    a->sync();
    b->sync();
    const auto bCar = b->context->fetch<Vehicle>().first();
    QCOMPARE(bCar->client()->uuid(), second->uuid());
    QCOMPARE(b->state(), a->state());

    // The file moves from its job to the vehicle.
    job->removeFile(file);
    // The file leaves the job before it joins the vehicle. B has to do both halves: set the
    // vehicle and clear the job.
    file->setVehicle(car);
    a->sync();
    b->sync();
    QCOMPARE(b->state(), a->state());
    const auto bFile = QList<std::shared_ptr<TuneFile>>{b->find<TuneFile>(file->uuid())};
    QVERIFY(bFile.first()->vehicle());
    QVERIFY(!bFile.first()->job());
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    // Applying the pulled moves must not leave B with changes of its own to send back.
    QCOMPARE(b->engine->unsentChanges(), QStringList());
}

// Runs the slots with an event loop but no display. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSyncTwoLibraries)
#include "tst_SyncTwoLibraries.moc"

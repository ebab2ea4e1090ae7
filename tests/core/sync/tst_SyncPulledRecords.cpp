/*
 * Two Qt tests run a sync of one desk against a fake server and then inspect what reached that
 * desk's disk and store. One plants records with malformed uuids, names, digests and sizes
 * straight in the server's account, then compares the folder tree before and after the pull. The
 * other makes the disk fail partway through a pull, reopens the store and checks that cursor and
 * content agree. In both, side "a" first pushes ordinary data and side "b" pulls it, so "b" must
 * not sync before the account is ready.
 */
#include "FaultyDisk.h"
#include "SyncFixture.h"

#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include <QJsonDocument>

namespace {

// Bytes that don't parse, or whose root is not an object, give an empty object rather than an
// error.
QJsonObject json(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// A tune file's payload as the server would hold it.
QJsonObject filePayload(const QString& name, const QString& sha, qint64 size = 3)
{
    SyncPayloads::TuneFilePayload payload;
    payload.kind = QStringLiteral("original");
    payload.originalName = name;
    payload.sha256 = sha;
    payload.size = size;
    payload.addedAt = QDateTime::currentDateTimeUtc();
    payload.parentKind = QStringLiteral("vehicle");
    return json(*SyncCoding::encode(payload));
}

// Gives 64 lower-case hex digits, which is why a cut to 63 further down makes a malformed digest.
QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

class TestSyncPulledRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FaultyDisk::install(); }
    void hostileRecordsStayInsideFiles();
    void crashBetweenApplyAndSave();
};

// Records from the server name folders and files: whatever they say, nothing outside "Files" is touched and the
// run goes on with the sound records.
void TestSyncPulledRecords::hostileRecordsStayInsideFiles()
{
    SyncServer s;
    auto a = s.side();
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    a->sync();
    const QString carUuid = car->uuid();
    const QByteArray bytes = "abc";
    const QString sha = digest(bytes);

    auto b = s.side();
    // A file outside "Files" that a hostile name would reach.
    QFile sentinel(b->folder + QStringLiteral("/x"));
    QVERIFY(sentinel.open(QIODevice::WriteOnly));
    sentinel.write("keep");
    sentinel.close();

    FakeServer::Account& account = s.account();
    // Record and content go in under the same uuid, so a record that is turned down is not turned
    // down for want of its bytes.
    const auto putFile = [&](const QString& uuid, const QJsonObject& payload) {
        account.putRecord(QStringLiteral("file"), uuid, payload, false, carUuid);
        account.files.insert(uuid, bytes);
    };
    // "depenses" has no separator but is the folder that holds the receipts, as the last check of
    // this test shows.
    for (const QString& uuid : {QStringLiteral("../x"), QStringLiteral("depenses"), QStringLiteral("a/b")})
        putFile(uuid, filePayload(QStringLiteral("f.bin"), sha));
    // 304 characters in all, well over the 120 that a stored name may have below.
    const QString longName = QString(300, u'n') + QStringLiteral(".bin");
    // The order matters: "expected" below answers these names index by index.
    const QStringList names{QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("a\\b"), QString(), longName,
        QStringLiteral("ctl\x01\x1F.bin")};
    QStringList uuids;
    for (const QString& name : names) {
        uuids.append(UuidText::make());
        putFile(uuids.last(), filePayload(name, sha));
    }
    const QString shortDigest = UuidText::make();
    putFile(shortDigest, filePayload(QStringLiteral("court.bin"), sha.left(63)));
    const QString negative = UuidText::make();
    putFile(negative, filePayload(QStringLiteral("moins.bin"), sha, -1));

    SyncPayloads::ExpensePayload receipt;
    receipt.receiptName = QStringLiteral("../../x");
    receipt.receiptSha256 = sha;
    receipt.receiptSize = 3;
    receipt.date = receipt.createdAt = QDateTime::currentDateTimeUtc();
    const QString hostileExpense = UuidText::make();
    account.putRecord(QStringLiteral("expense"), hostileExpense, json(*SyncCoding::encode(receipt)));
    account.files.insert(hostileExpense, bytes);
    // Only the name changes between the two expenses, so it alone accounts for one being dropped
    // and the other kept.
    receipt.receiptName = QStringLiteral("reçu.pdf");
    const QString soundExpense = UuidText::make();
    account.putRecord(QStringLiteral("expense"), soundExpense, json(*SyncCoding::encode(receipt)));
    account.files.insert(soundExpense, bytes);

    // Taken after the sentinel is written and before the pull, so whatever appears later outside
    // "Files" comes from the sync.
    const QStringList treeBefore = [&] {
        QStringList outside;
        for (const QString& path : b->tree()) {
            if (!path.contains(QStringLiteral("/Files")))
                outside.append(path);
        }
        return outside;
    }();
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());

    QFile check(b->folder + QStringLiteral("/x"));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep"));
    // This finds new paths only; a change to the sentinel's content is caught by the read above.
    // The store's side files and the settings may appear.
    for (const QString& path : b->tree()) {
        if (!path.contains(QStringLiteral("/Files")))
            QVERIFY2(treeBefore.contains(path) || path.endsWith(QStringLiteral(".store-wal"))
                    || path.endsWith(QStringLiteral(".store-shm")) || path.endsWith(QStringLiteral(".ini")),
                qPrintable(path));
    }
    // Canonical uuids only; each name made one safe component, the long one cut with its extension kept.
    QVERIFY(!b->find<TuneFile>(QStringLiteral("../x")));
    QVERIFY(!b->find<TuneFile>(QStringLiteral("depenses")));
    QVERIFY(!b->find<TuneFile>(QStringLiteral("a/b")));
    QVERIFY(!b->find<TuneFile>(shortDigest));
    QVERIFY(!b->find<TuneFile>(negative));
    // Separators and control characters become "_", so "../x" gives ".._x"; ".." and the empty
    // name fall back to "fichier.bin". The empty entry at index 4 stands for the long name,
    // checked by length and extension instead.
    const QStringList expected{QStringLiteral(".._x"), QStringLiteral("fichier.bin"), QStringLiteral("a_b"),
        QStringLiteral("fichier.bin"), QString(), QStringLiteral("ctl__.bin")};
    for (int i = 0; i < uuids.size(); ++i) {
        const auto file = b->find<TuneFile>(uuids.at(i));
        QVERIFY2(file, qPrintable(names.at(i)));
        // Keeps everything after the first "/", so a separator left in the name would show up in
        // the comparison.
        const QString stored = file->storedPath().section(u'/', 1);
        if (!expected.at(i).isEmpty())
            QCOMPARE(stored, expected.at(i));
        QVERIFY(stored.size() <= 120);
        QVERIFY(stored.endsWith(QStringLiteral(".bin")) || i != 4);
        QCOMPARE(SyncSide::digestOf(b->files() + u'/' + file->storedPath()), sha);
    }
    QVERIFY(!b->find<Expense>(hostileExpense));
    QVERIFY(b->find<Expense>(soundExpense));
    QCOMPARE(SyncSide::digestOf(b->files() + QStringLiteral("/depenses/") + soundExpense + QStringLiteral("/reçu.pdf")),
        sha);
}

// The disk fails at each write in turn during the pull's save; the store closes while it still fails. Reopened, the
// library never has a cursor past what it saved, and the next run brings everything.
void TestSyncPulledRecords::crashBetweenApplyAndSave()
{
    SyncServer s;
    auto a = s.side();
    for (int i = 0; i < 30; ++i) {
        const auto client = a->client(QStringLiteral("Client %1").arg(i));
        a->vehicle(client, QStringLiteral("Audi"));
    }
    a->sync();

    // Each round takes a new side with nothing pulled yet. A large n may exceed the writes a pull
    // makes, hence the branch for a run without failure.
    for (int n = 1; n <= 8; ++n) {
        auto b = s.side();
        QVERIFY(b->context->save());
        FaultyDisk::failFromWrite(n);
        b->sync();
        // Read before the close, so that it tells of the sync's own writes and not of those made
        // while closing.
        const bool failed = FaultyDisk::hasFailed();
        b->close(); // still failing: what was not saved is lost
        // Disarmed only once the store is closed: any earlier, the close could still save what the
        // crash should lose.
        FaultyDisk::disarm();
        b->open();
        const qint64 cursor = b->engine->cursor();
        if (failed)
            QCOMPARE(cursor, 0);
        else
            QCOMPARE(b->context->fetchCount<Vehicle>(), 30);
        // Holds on both branches: a cursor that has moved means all 30 vehicles are there.
        QVERIFY(cursor == 0 || b->context->fetchCount<Vehicle>() == 30);
        b->sync();
        QCOMPARE(b->status(), SyncEngine::Status::idle());
        QCOMPARE(b->state(), a->state());
    }
}

QTEST_GUILESS_MAIN(TestSyncPulledRecords)
#include "tst_SyncPulledRecords.moc"

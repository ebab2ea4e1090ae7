#include "SyncFixture.h"

#include "MemorySecretStore.h"
#include "account/Keychain.h"
#include "library/Library.h"
#include "platform/SafePath.h"
#include "platform/Sha256.h"
#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include <QJsonDocument>

#include <QJsonArray>
#include <QSignalSpy>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;

namespace {

// A tune file whose original name is given and whose bytes lie on this side under a short stored name.
std::shared_ptr<TuneFile> fileNamed(
    SyncSide& side, const FileOwner& owner, const QString& originalName, const QByteArray& bytes)
{
    const auto file = side.file(owner, QStringLiteral("f.bin"), bytes);
    file->setOriginalName(originalName);
    return file;
}

// A receipt of the given name, written where this side looks for it.
std::shared_ptr<Expense> receiptNamed(SyncSide& side, const QString& name, const QByteArray& bytes)
{
    auto expense = side.expense(QStringLiteral("Pièces SA"));
    const std::optional<QString> path = SafePath::receiptFile(side.files(), expense->uuid(), name);
    if (!path)
        return nullptr;
    QDir().mkpath(QFileInfo(*path).absolutePath());
    QFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return nullptr;
    expense->setReceiptName(name);
    expense->setReceiptSize(bytes.size());
    expense->setReceiptSha256(Sha256::hex(bytes));
    return expense;
}

// The feed of a server whose cursor creeps up by one at each page and always has more; the first page brings one
// client, and every page carries padding bytes.
void creep(FakeServer& server, const QString& clientUuid, int padding)
{
    SyncPayloads::ClientPayload client;
    client.lastName = QStringLiteral("Lenoir");
    client.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    const QJsonObject data = QJsonDocument::fromJson(SyncCoding::encode(client).value_or("{}")).object();
    server.route("GET", QStringLiteral("/api/app/sync"),
        [clientUuid, data, padding](const FakeServer::Request& request, const auto&, auto*) {
            const qint64 since = request.query.queryItemValue(QStringLiteral("since")).toLongLong();
            QJsonArray records;
            if (since == 0)
                records.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("client")},
                    {QStringLiteral("uuid"), clientUuid}, {QStringLiteral("revision"), 1},
                    {QStringLiteral("parentUuid"), QJsonValue::Null}, {QStringLiteral("data"), data}});
            return Reply::json({{QStringLiteral("records"), records}, {QStringLiteral("cursor"), since + 1},
                {QStringLiteral("hasMore"), true}, {QStringLiteral("note"), QString(padding, u'x')}});
        });
}

} // namespace

class TestSyncTransfers : public QObject {
    Q_OBJECT

private slots:
    void largeContentsTravelBothWays_data();
    void largeContentsTravelBothWays();
    void aLongNameStopsNoOtherDownload();
    void aFileThatCannotBeWrittenWaitsAlone();
    void aCreepingFeedEndsAtItsBounds_data();
    void aCreepingFeedEndsAtItsBounds();
    void childrenWaitForParentsOnLaterPages();
    void aBadTokenInTheKeychainIsNoSession();
    void contentsChangedOnDiskAreNotSent_data();
    void contentsChangedOnDiskAreNotSent();
    void aSlowTransferGoesOnWhileBytesMove();
    void aStalledUploadEndsAfterItsSilence_data();
    void aStalledUploadEndsAfterItsSilence();
    void filesDeletedDuringAStoppedUploadAreLetGo();
};

void TestSyncTransfers::largeContentsTravelBothWays_data()
{
    QTest::addColumn<qint64>("spoolAbove");
    QTest::newRow("server keeps bodies in memory") << (qint64(64) << 20);
    QTest::newRow("server writes bodies to disk as they come") << (qint64(1) << 20);
}

// Contents above the JSON replies' ceiling go up and come down whole, in blocks, as files and as receipts, whether the
// server takes the body whole or block by block as it arrives.
void TestSyncTransfers::largeContentsTravelBothWays()
{
    QFETCH(qint64, spoolAbove);
    SyncServer s;
    s.server().setSpoolThreshold(spoolAbove);
    auto a = s.side();
    const qint64 size = qint64(9) << 20;
    const QByteArray tune = content(size, 1);
    const QByteArray scan = content(size, 2);
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    const auto file = a->file(FileOwner(car), QStringLiteral("lecture.bin"), tune);
    const auto receipt = receiptNamed(*a, QStringLiteral("facture.pdf"), scan);
    QVERIFY(receipt);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(file->uploadedSha(), file->sha256());
    QCOMPARE(receipt->uploadedSha(), receipt->receiptSha256());
    QVERIFY(s.account().fileBytes(file->uuid()) == tune);
    QVERIFY(s.account().fileBytes(receipt->uuid()) == scan);

    auto b = s.side();
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QVERIFY(b->engine->lastSync());
    QCOMPARE(b->state(), a->state());
    // Nothing half-written is left beside them.
    QCOMPARE(QDir(b->files() + u'/' + file->uuid()).entryList(QDir::Files), QStringList{QStringLiteral("lecture.bin")});
}

// A name that no file system takes whole is kept under a shortened name, and the files after it still come.
void TestSyncTransfers::aLongNameStopsNoOtherDownload()
{
    SyncServer s;
    auto a = s.side();
    const QString longName = QString(100, QChar(0x4E2D)) + QStringLiteral(".bin"); // 304 bytes in UTF-8
    QCOMPARE(longName.toUtf8().size(), 304);
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    const auto first = fileNamed(*a, FileOwner(car), longName, QByteArray("premier"));
    const auto second = fileNamed(*a, FileOwner(car), QStringLiteral("deux.bin"), QByteArray("deuxième"));
    const auto third = fileNamed(*a, FileOwner(car), QStringLiteral("trois.bin"), QByteArray("troisième"));
    const auto receipt = receiptNamed(*a, QString(100, QChar(0x4E2D)) + QStringLiteral(".pdf"), QByteArray("reçu"));
    QVERIFY(receipt);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());

    auto b = s.side();
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->state(), a->state());
    const QString stored = b->find<TuneFile>(first->uuid())->storedPath().section(u'/', 1);
    QVERIFY(stored.toUtf8().size() <= 255);
    QVERIFY(stored.startsWith(QString(80, QChar(0x4E2D))));
    QVERIFY(stored.endsWith(QStringLiteral(".bin")));
    // The receipt keeps its name in the record, which the other machines share, and lies under the shortened one.
    const auto pulled = b->find<Expense>(receipt->uuid());
    QCOMPARE(pulled->receiptName(), receipt->receiptName());
    QCOMPARE(QDir(b->files() + QStringLiteral("/depenses/") + receipt->uuid()).entryList(QDir::Files).size(), 1);
    QCOMPARE(b->engine->unsentChanges(), QStringList());
}

// A file that cannot be written here waits for the next run; the other files come, and the status says one waits.
void TestSyncTransfers::aFileThatCannotBeWrittenWaitsAlone()
{
    SyncServer s;
    auto a = s.side();
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    const auto blocked = a->file(FileOwner(car), QStringLiteral("un.bin"), QByteArray("un"));
    a->file(FileOwner(car), QStringLiteral("deux.bin"), QByteArray("deux"));
    a->expense(QStringLiteral("Pièces SA"), QByteArray("reçu"));
    a->sync();

    auto b = s.side();
    // A file where the first one's folder should be.
    QDir().mkpath(b->files());
    QFile blocker(b->files() + u'/' + blocked->uuid());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::failed(SyncEngine::waitingMessage(1)));
    QVERIFY(b->engine->lastSync());
    QStringList missing;
    for (const QString& line : b->state()) {
        if (line.endsWith(QStringLiteral("(missing)")))
            missing.append(line);
    }
    QCOMPARE(missing, QStringList{QStringLiteral("bytes ") + blocked->uuid() + QStringLiteral(" (missing)")});

    QVERIFY(QFile::remove(b->files() + u'/' + blocked->uuid()));
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->state(), a->state());
}

// A feed that never ends, page after page or byte after byte, ends the run at the pull's bounds with our message;
// the pages applied before stay.
void TestSyncTransfers::aCreepingFeedEndsAtItsBounds_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("requests");
    QTest::newRow("pages") << 25 << qint64(1) << 20 << 25;
    QTest::newRow("bytes") << 1000 << qint64(5000) << 2000 << 3;
}

void TestSyncTransfers::aCreepingFeedEndsAtItsBounds()
{
    QFETCH(int, pages);
    QFETCH(qint64, bytes);
    QFETCH(int, padding);
    QFETCH(int, requests);
    SyncServer s;
    const QString clientUuid = UuidText::make();
    creep(s.server(), clientUuid, padding);
    auto b = s.side();
    b->engine->setPullLimits({pages, bytes == 1 ? qint64(512) << 20 : bytes});
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::failed(SyncEngine::pullLimitMessage));
    QVERIFY(!b->engine->lastSync());
    QCOMPARE(s.count("GET", QStringLiteral("/api/app/sync")), requests);
    // What came is applied and saved, and the cursor covers it.
    QCOMPARE(b->engine->cursor(), requests);
    b->close();
    b->open();
    QVERIFY(b->find<Client>(clientUuid));
}

// A parent changed after its child comes on a later page: the child waits for it instead of being lost, and the
// cursor never passes a record still waiting.
void TestSyncTransfers::childrenWaitForParentsOnLaterPages()
{
    SyncServer s;
    auto a = s.side();
    const auto owner = a->client(QStringLiteral("Dupont"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    auto invoice = a->add(std::make_shared<BillingDocument>(DocumentKind::invoice));
    invoice->setClient(owner);
    a->sync();
    owner->setCity(QStringLiteral("Namur"));
    a->sync();
    QVERIFY(s.account().record(QStringLiteral("client"), owner->uuid())->revision
        > s.account().record(QStringLiteral("vehicle"), car->uuid())->revision);

    s.server().setPullPageSize(1);
    auto b = s.side();
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->state(), a->state());
    QCOMPARE(b->find<Vehicle>(car->uuid())->client()->uuid(), owner->uuid());
    QCOMPARE(b->find<BillingDocument>(invoice->uuid())->client()->uuid(), owner->uuid());
    QCOMPARE(b->engine->cursor(), s.account().revision);
    QCOMPARE(b->engine->unsentChanges(), QStringList());
}

// A token read back from the keychain with a line break in it never reaches the wire: it counts as signed out.
void TestSyncTransfers::aBadTokenInTheKeychainIsNoSession()
{
    SyncServer s;
    MemorySecretStore secrets;
    secrets.set(Keychain::tokenAccount, s.token + QStringLiteral("\r\nX-Injected: 1"));
    auto a = s.side();
    a->client(QStringLiteral("Dupont"));
    a->engine->setTokenProvider(SyncEngine::secretToken(&secrets));
    s.server().clearLog();
    a->sync();
    Await::done(a->engine->checkRemote());
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!a->engine->lastSync());
    QVERIFY(s.server().requests().isEmpty());

    secrets.set(Keychain::tokenAccount, s.token);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(a->engine->lastSync());
    QCOMPARE(s.server().lastRequest().header("Authorization"), "Bearer " + s.token.toLatin1());
}

void TestSyncTransfers::contentsChangedOnDiskAreNotSent_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("change");
    const qint64 large = APIClient::ownConnectionAbove + (qint64(3) << 20) + 11;
    QTest::newRow("file changed in place") << false << qint64(5000) << "last byte";
    QTest::newRow("file cut") << false << qint64(5000) << "cut";
    QTest::newRow("file grown") << false << qint64(5000) << "grown";
    QTest::newRow("large file changed in its last byte") << false << large << "last byte";
    QTest::newRow("large file cut") << false << large << "cut";
    QTest::newRow("receipt changed in place") << true << qint64(5000) << "last byte";
    QTest::newRow("large receipt changed in its last byte") << true << large << "last byte";
}

// A stored file whose bytes on disk are no longer those its record names never reaches the server: the upload stops
// before its last byte, the run names the file, the other files still go, and later runs leave it alone until its
// bytes match again.
void TestSyncTransfers::contentsChangedOnDiskAreNotSent()
{
    QFETCH(bool, receipt);
    QFETCH(qint64, size);
    QFETCH(QString, change);
    SyncServer s;
    auto a = s.side();
    const QByteArray bytes = content(size, 7);
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    const auto other = a->file(FileOwner(car), QStringLiteral("autre.bin"), content(3000, 8));
    std::shared_ptr<Record> changed;
    QString path;
    QString name;
    if (receipt) {
        const auto expense = receiptNamed(*a, QStringLiteral("facture.pdf"), bytes);
        QVERIFY(expense);
        changed = expense;
        path = a->files() + u'/' + expense->receiptPath();
        name = expense->receiptName();
    } else {
        const auto file = a->file(FileOwner(car), QStringLiteral("lecture.bin"), bytes);
        changed = file;
        path = a->files() + u'/' + file->storedPath();
        name = file->originalName();
    }
    QByteArray onDisk = bytes;
    if (change == u"last byte")
        onDisk.back() = char(onDisk.back() ^ 0x5A);
    else if (change == u"cut")
        onDisk.truncate(size / 2);
    else
        onDisk.append("x");
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(onDisk), onDisk.size());
    }
    const QString put = QStringLiteral("/api/app/files/") + changed->uuid();
    const auto uploadedSha = [&] {
        return receipt ? std::static_pointer_cast<Expense>(changed)->uploadedSha()
                       : std::static_pointer_cast<TuneFile>(changed)->uploadedSha();
    };

    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::changedMessage({name})));
    QVERIFY(a->engine->lastSync());
    QCOMPARE(s.count("PUT", put), 0);
    QVERIFY(s.account().fileBytes(changed->uuid()).isEmpty());
    QVERIFY(uploadedSha().isEmpty());
    QCOMPARE(other->uploadedSha(), other->sha256());

    // Bytes of the cut request may still be on their way: they count once its connection has closed. None of the
    // file is read out again after that.
    QTRY_COMPARE(s.server().bodiesUnderway(), 0);
    const qint64 received = s.server().bodyBytesReceived();
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::changedMessage({name})));
    QVERIFY(s.server().bodyBytesReceived() - received < std::min<qint64>(size / 2, 1 << 20));

    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(s.count("PUT", put), 1);
    QVERIFY(s.account().fileBytes(changed->uuid()) == bytes);
    QVERIFY(!uploadedSha().isEmpty());
}

// A file's transfer lasts as long as its bytes keep coming, far beyond the time a call may take.
void TestSyncTransfers::aSlowTransferGoesOnWhileBytesMove()
{
    SyncServer s;
    auto a = s.side();
    const QByteArray bytes = content(96 * 1024, 3);
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto file = a->file(FileOwner(a->vehicle(owner, QStringLiteral("Audi"))), QStringLiteral("lent.bin"), bytes);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());

    // 400 ms of silence at most; the body comes over about two seconds, 2 KiB every 40 ms, longer than a call with
    // that time-out may last.
    auto b = s.side(0.02);
    b->engine->setTransferSilence(20);
    s.server().inject("GET", QStringLiteral("/api/app/files/") + file->uuid(), Fault::pace(2048, 40));
    b->sync();
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->state(), a->state());
}

void TestSyncTransfers::aStalledUploadEndsAfterItsSilence_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("through the network manager") << qint64(4096);
    QTest::newRow("on its own connection") << APIClient::ownConnectionAbove + (qint64(16) << 20);
}

// An upload whose bytes stop moving ends after its silence, the server slow; the file goes at the next run.
void TestSyncTransfers::aStalledUploadEndsAfterItsSilence()
{
    QFETCH(qint64, size);
    SyncServer s;
    auto a = s.side();
    a->engine->setTransferSilence(0.4);
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto file = a->file(
        FileOwner(a->vehicle(owner, QStringLiteral("Audi"))), QStringLiteral("lecture.bin"), content(size, 4));
    s.server().inject("PUT", QStringLiteral("/api/app/files/") + file->uuid(), Fault::stall());
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::slow());
    QVERIFY(file->uploadedSha().isEmpty());

    a->engine->setTransferSilence(180);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(file->uploadedSha(), file->sha256());
}

// Files deleted while an upload waits are not kept for the next run when the upload stops: the engine holds no
// ownership of what it keeps, and the deleted records are freed once the run lets go of them.
void TestSyncTransfers::filesDeletedDuringAStoppedUploadAreLetGo()
{
    SyncServer s;
    auto a = s.side();
    a->engine->setTransferSilence(0.8);
    const FileOwner owner(a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi")));
    const auto first = a->file(owner, QStringLiteral("lecture.bin"), content(4096, 5));
    QStringList deletedUuids;
    {
        const auto second = a->file(owner, QStringLiteral("modifie.bin"), content(4096, 6));
        const auto third = a->file(owner, QStringLiteral("autre.bin"), content(4096, 7));
        deletedUuids = {second->uuid(), third->uuid()};
        QVERIFY(first->rowId() < second->rowId() && second->rowId() < third->rowId());
    }
    // The first file's upload is never answered, and stops after its silence: the server is slow.
    s.server().inject("PUT", QStringLiteral("/api/app/files/") + first->uuid(), Fault::hold());
    QCoro::Task<void> run = a->engine->sync();
    QTRY_COMPARE(s.server().heldCount(), 1);
    for (const auto& file : a->context->fetch<TuneFile>()) {
        if (deletedUuids.contains(file->uuid()))
            Library::remove(file, *a->context);
    }
    Await::done(std::move(run));
    QCOMPARE(a->status(), SyncEngine::Status::slow());

    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(first->uploadedSha(), first->sha256());
    for (const QString& uuid : deletedUuids) {
        const FakeServer::StoredRecord* record = s.account().record(QStringLiteral("file"), uuid);
        QVERIFY(record && record->deleted);
    }
}

QTEST_GUILESS_MAIN(TestSyncTransfers)
#include "tst_SyncTransfers.moc"

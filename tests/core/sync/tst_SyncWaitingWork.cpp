#include "SyncFixture.h"

#include "library/Library.h"
#include "platform/Sha256.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

// Removes whatever lies at path (a file, a link, a pipe or a folder), never what a link points to.
bool clear(const QString& path)
{
    const QFileInfo here(path);
    if (here.isDir() && !here.isSymLink())
        return QDir(path).removeRecursively();
    return !here.exists() && !here.isSymLink() ? true : QFile::remove(path);
}

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// Puts the named thing in the place of the content at path; outside is a folder out of the library.
bool spoil(const QString& path, const QString& how, const QString& outside, const QByteArray& bytes)
{
    if (!clear(path))
        return false;
    if (how == u"missing")
        return true;
    if (how == u"folder")
        return QDir().mkpath(path + QStringLiteral("/inside"));
    if (how == u"pipe")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (how == u"device through a link")
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (how == u"link out of the library") {
        // The very bytes of the record, but out of the library: they are not its content.
        const QString away = outside + QStringLiteral("/copie.bin");
        return write(away, bytes) && QFile::link(away, path);
    }
    if (how == u"folder linked out of the library") {
        const QString folder = QFileInfo(path).absolutePath();
        const QString away = outside + QStringLiteral("/dossier");
        return write(away + u'/' + QFileInfo(path).fileName(), bytes) && clear(folder) && QFile::link(away, folder);
    }
    return false;
}

// Puts the record's bytes back at their place, whatever stood there.
bool mend(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isSymLink() && !QFile::remove(folder))
        return false;
    return clear(path) && write(path, bytes);
}

} // namespace

class TestSyncWaitingWork : public QObject {
    Q_OBJECT

private slots:
    void anUnreadableContentWaitsNamed_data();
    void anUnreadableContentWaitsNamed();
    void aRefusalEndsWithItsRecord_data();
    void aRefusalEndsWithItsRecord();
    void aRefusalIsRememberedAcrossARestart();
    void aFileOfTheSameNameReplacesNoReadableOne();
    void aRestartWhileTheServerIsDownSaysWhatWaits();
    void aDeletedRecordDoesNotComeBack();
    void aDeletionLearntByARunCutShortIsKept();
    void everyAnswerOfTheServerIsHeard();
};

void TestSyncWaitingWork::anUnreadableContentWaitsNamed_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("how");
    const QStringList hows{QStringLiteral("missing"), QStringLiteral("folder"), QStringLiteral("pipe"),
        QStringLiteral("device through a link"), QStringLiteral("link out of the library"),
        QStringLiteral("folder linked out of the library")};
    for (const QString& how : hows) {
        QTest::addRow("file: %s", qPrintable(how)) << false << how;
        QTest::addRow("receipt: %s", qPrintable(how)) << true << how;
    }
}

// A content with nothing readable in its place never goes up, and is named at every run without any wait on it (a
// pipe would block the run for ever); the other contents still go. Once its bytes are back, it goes up by itself.
void TestSyncWaitingWork::anUnreadableContentWaitsNamed()
{
    QFETCH(bool, receipt);
    QFETCH(QString, how);
    SyncServer s;
    auto a = s.side();
    QTemporaryDir outside;
    const QByteArray bytes = content(6000, 3);
    const auto car = a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi"));
    const auto other = a->file(FileOwner(car), QStringLiteral("autre.bin"), content(3000, 4));
    std::shared_ptr<Record> held;
    QString path;
    QString name;
    const auto uploaded = [&] {
        return receipt ? std::static_pointer_cast<Expense>(held)->uploadedSha()
                       : std::static_pointer_cast<TuneFile>(held)->uploadedSha();
    };
    if (receipt) {
        const auto expense = a->expense(QStringLiteral("Pièces SA"), bytes);
        held = expense;
        path = a->files() + u'/' + expense->receiptPath();
        name = expense->receiptName();
    } else {
        const auto file = a->file(FileOwner(car), QStringLiteral("carto.bin"), bytes);
        held = file;
        path = a->files() + u'/' + file->storedPath();
        name = file->originalName();
    }
    QVERIFY(spoil(path, how, outside.path(), bytes));
    const QString put = QStringLiteral("/api/app/files/") + held->uuid();

    for (int run = 0; run < 2; ++run) {
        a->sync();
        QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::unreadableMessage({name})));
        QVERIFY(a->engine->hasUnsent());
        QCOMPARE(s.count("PUT", put), 0);
        QVERIFY(uploaded().isEmpty());
        QCOMPARE(other->uploadedSha(), other->sha256());
    }

    QVERIFY(mend(path, bytes));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!a->engine->hasUnsent());
    QCOMPARE(s.count("PUT", put), 1);
    QVERIFY(s.account().fileBytes(held->uuid()) == bytes);
}

void TestSyncWaitingWork::aRefusalEndsWithItsRecord_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("the file added again") << "added again";
    QTest::newRow("the file deleted") << "deleted";
    QTest::newRow("the receipt replaced") << "receipt replaced";
}

// A content refused because its bytes changed on disk is named until its record is deleted or replaced: the same file
// added again is a new record, which takes the old one's place.
void TestSyncWaitingWork::aRefusalEndsWithItsRecord()
{
    QFETCH(QString, end);
    SyncServer s;
    auto a = s.side();
    const QByteArray bytes = content(5000, 5);
    QByteArray changed = bytes;
    changed.back() = char(changed.back() ^ 0x5A);
    const auto car = a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi"));
    std::shared_ptr<TuneFile> file;
    std::shared_ptr<Expense> expense;
    QString name;
    if (end == u"receipt replaced") {
        expense = a->expense(QStringLiteral("Pièces SA"), bytes);
        name = expense->receiptName();
        QVERIFY(write(a->files() + u'/' + expense->receiptPath(), changed));
    } else {
        file = a->file(FileOwner(car), QStringLiteral("carto.bin"), bytes);
        name = file->originalName();
        QVERIFY(write(a->files() + u'/' + file->storedPath(), changed));
    }
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::changedMessage({name})));

    QString sent;
    if (end == u"added again") {
        sent = a->file(FileOwner(car), name, changed)->uuid();
    } else if (end == u"deleted") {
        Library::remove(file, *a->context);
    } else {
        // The expense takes the bytes on disk as its receipt now.
        expense->setReceiptSize(changed.size());
        expense->setReceiptSha256(Sha256::hex(changed));
        sent = expense->uuid();
    }
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!a->engine->hasUnsent());
    if (!sent.isEmpty())
        QVERIFY(s.account().fileBytes(sent) == changed);
}

// The memory of a file whose bytes differ from its record outlives the program: a restart neither reads nor sends the
// same bytes again, and still names the file.
void TestSyncWaitingWork::aRefusalIsRememberedAcrossARestart()
{
    SyncServer s;
    auto a = s.side();
    const qint64 size = APIClient::ownConnectionAbove + (qint64(3) << 20) + 11;
    const QByteArray bytes = content(size, 6);
    const auto car = a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi"));
    const auto file = a->file(FileOwner(car), QStringLiteral("carto.bin"), bytes);
    const QString uuid = file->uuid();
    QByteArray changed = bytes;
    changed.back() = char(changed.back() ^ 0x5A);
    QVERIFY(write(a->files() + u'/' + file->storedPath(), changed));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::changedMessage({QStringLiteral("carto.bin")})));

    a->close();
    a->open();
    const qint64 received = s.server().bodyBytesReceived();
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::changedMessage({QStringLiteral("carto.bin")})));
    QVERIFY(s.server().bodyBytesReceived() - received < (qint64(1) << 20));
    QVERIFY(a->engine->hasUnsent());

    // Its bytes back, it goes up.
    QVERIFY(write(a->files() + u'/' + a->find<TuneFile>(uuid)->storedPath(), bytes));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(s.account().fileBytes(uuid) == bytes);
}

// Two reads of one name on one vehicle are two contents: the later one takes the place of none that can be read.
void TestSyncWaitingWork::aFileOfTheSameNameReplacesNoReadableOne()
{
    SyncServer s;
    auto a = s.side();
    const auto car = a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi"));
    const auto first = a->file(FileOwner(car), QStringLiteral("carto.bin"), content(3000, 10));
    s.server().inject("PUT", QStringLiteral("/api/app/files/") + first->uuid(), FakeServer::Fault::status(500));
    a->sync();
    QVERIFY(first->uploadedSha().isEmpty());
    const auto second = a->file(FileOwner(car), QStringLiteral("carto.bin"), content(3000, 11));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(first->uploadedSha(), first->sha256());
    QCOMPARE(second->uploadedSha(), second->sha256());
}

// A desk quit with a content not sent yet, and whose bytes went meanwhile, starts again while the server is gone:
// once the server answers its check again, nothing says that everything reached the account.
void TestSyncWaitingWork::aRestartWhileTheServerIsDownSaysWhatWaits()
{
    SyncServer s;
    auto a = s.side();
    const auto car = a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi"));
    const auto file = a->file(FileOwner(car), QStringLiteral("carto.bin"), content(4000, 9));
    const QString uuid = file->uuid();
    s.server().inject("PUT", QStringLiteral("/api/app/files/") + uuid, FakeServer::Fault::status(500));
    a->sync();
    QVERIFY(file->uploadedSha().isEmpty());
    QVERIFY(QFile::remove(a->files() + u'/' + file->storedPath()));

    a->close();
    s.server().injectEverywhere(FakeServer::Fault::drop());
    a->open();
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::offline());
    QVERIFY(a->engine->hasUnsent());

    s.server().clearFaults();
    Await::done(a->engine->checkRemote());
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::unreadableMessage({QStringLiteral("carto.bin")})));
    QVERIFY(a->engine->hasUnsent());
}

// One desk deletes a job while another edits its notes and pushes them before it has heard of the deletion: the
// account keeps whole records and the last one pushed, so the job would come back. The desk that knows of the deletion
// deletes it again, and the other lets it go at its next pull; neither pushes it again.
void TestSyncWaitingWork::aDeletedRecordDoesNotComeBack()
{
    SyncServer s;
    auto a = s.side();
    auto b = s.side();
    const auto car = a->vehicle(a->client(QStringLiteral("Peeters")), QStringLiteral("Audi"));
    auto job = std::make_shared<Job>();
    job->setVehicle(car);
    const QString uuid = job->uuid();
    a->sync();
    b->sync();
    const auto onB = b->find<Job>(uuid);
    QVERIFY(onB);
    const QJsonObject before = s.account().record(QStringLiteral("job"), uuid)->payload;

    Library::remove(job, *a->context);
    a->sync();
    QVERIFY(s.account().record(QStringLiteral("job"), uuid)->deleted);
    onB->setNotes(QStringLiteral("Vanne EGR nettoyée"));
    b->sync();

    a->sync();
    a->sync();
    QVERIFY(!a->find<Job>(uuid));
    QVERIFY(s.account().record(QStringLiteral("job"), uuid)->deleted);
    b->sync();
    QVERIFY(!b->find<Job>(uuid));
    QVERIFY(s.account().record(QStringLiteral("job"), uuid)->deleted);
    QCOMPARE(a->state(), b->state());

    // Known across a restart too.
    a->close();
    a->open();
    s.account().putRecord(QStringLiteral("job"), uuid, before, false, QJsonValue(car->uuid()));
    a->sync();
    a->sync();
    QVERIFY(!a->find<Job>(uuid));
    QVERIFY(s.account().record(QStringLiteral("job"), uuid)->deleted);
}

// A desk quits while a run that pulled a deletion still downloads a file: the deletion is in its library already, and
// it still knows of it once started again, when a desk that did not know pushes the record again.
void TestSyncWaitingWork::aDeletionLearntByARunCutShortIsKept()
{
    SyncServer s;
    auto a = s.side();
    auto b = s.side();
    const auto car = a->vehicle(a->client(QStringLiteral("Peeters")), QStringLiteral("Audi"));
    auto job = std::make_shared<Job>();
    job->setVehicle(car);
    const QString uuid = job->uuid();
    a->sync();
    b->sync();
    QVERIFY(b->find<Job>(uuid));
    const QJsonObject before = s.account().record(QStringLiteral("job"), uuid)->payload;

    Library::remove(job, *a->context);
    const auto file = a->file(FileOwner(car), QStringLiteral("carto.bin"), content(3000, 12));
    a->sync();
    QVERIFY(s.account().record(QStringLiteral("job"), uuid)->deleted);

    s.server().inject("GET", QStringLiteral("/api/app/files/") + file->uuid(), FakeServer::Fault::hold());
    auto run = b->engine->sync();
    QVERIFY(QTest::qWaitFor([&] { return s.server().heldCount() == 1; }, 10000));
    QVERIFY(!b->find<Job>(uuid));
    b->close();
    s.server().clearFaults();
    s.server().releaseHeld();

    b->open();
    s.account().putRecord(QStringLiteral("job"), uuid, before, false, QJsonValue(car->uuid()));
    b->sync();
    b->sync();
    QVERIFY(!b->find<Job>(uuid));
    QVERIFY(s.account().record(QStringLiteral("job"), uuid)->deleted);
}

// A run that goes through and a check of the head that is answered both say that the server answered; a run that
// cannot reach it does not.
void TestSyncWaitingWork::everyAnswerOfTheServerIsHeard()
{
    SyncServer s;
    auto a = s.side();
    QSignalSpy answered(a->engine.get(), &SyncEngine::serverAnswered);
    s.server().injectEverywhere(FakeServer::Fault::drop());
    a->client(QStringLiteral("Peeters"));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::offline());
    Await::done(a->engine->checkRemote());
    QCOMPARE(answered.size(), 0);

    s.server().clearFaults();
    Await::done(a->engine->checkRemote());
    QVERIFY(answered.size() >= 1);
    const qsizetype afterCheck = answered.size();
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(answered.size(), afterCheck + 1);
}

QTEST_GUILESS_MAIN(TestSyncWaitingWork)
#include "tst_SyncWaitingWork.moc"

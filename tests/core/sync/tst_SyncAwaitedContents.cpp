#include "SyncFixture.h"

using Fault = FakeServer::Fault;

namespace {

const QString tuneName = QStringLiteral("map.bin");
const QString receiptName = QStringLiteral("facture.pdf");

// A content made on the side: a tune file of a client's car, or an expense's receipt. Gives its name and the uuid of
// its record.
QPair<QString, QString> addContent(SyncSide& side, bool receipt, const QByteArray& bytes)
{
    if (receipt)
        return {receiptName, side.expense(QStringLiteral("Pièces SA"), bytes)->uuid()};
    const auto car = side.vehicle(side.client(QStringLiteral("Lambert")), QStringLiteral("Audi"));
    return {tuneName, side.file(FileOwner(car), tuneName, bytes)->uuid()};
}

// Where the side keeps the content of the record, empty when it holds none.
QString contentPath(const SyncSide& side, const QString& uuid)
{
    if (const auto file = side.find<TuneFile>(uuid))
        return side.files() + u'/' + file->storedPath();
    if (const auto expense = side.find<Expense>(uuid))
        return side.files() + u'/' + expense->receiptPath();
    return {};
}

} // namespace

class TestSyncAwaitedContents : public QObject {
    Q_OBJECT

private slots:
    void awaitedUntilItsBytesCome_data();
    void awaitedUntilItsBytesCome();
    void aContentNotSentFromHereIsNotAwaited();
};

void TestSyncAwaitedContents::awaitedUntilItsBytesCome_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::newRow("tune file") << false;
    QTest::newRow("receipt") << true;
}

// A desk pulls a record whose bytes the account does not hold yet: the content counts as awaited, by its name, at
// every run; once the bytes reach the account, which moves no cursor, the next check of the head fetches them.
void TestSyncAwaitedContents::awaitedUntilItsBytesCome()
{
    QFETCH(bool, receipt);
    SyncServer s;
    auto a = s.side();
    auto b = s.side();
    s.server().injectAt("PUT", QStringLiteral("/api/app/files/"), 1, Fault::status(500), 1000);
    const QByteArray bytes = content(5000, 3);
    const auto [name, uuid] = addContent(*a, receipt, bytes);
    a->sync();
    QVERIFY(s.account().fileBytes(uuid).isEmpty());

    QSignalSpy awaited(b->engine.get(), &SyncEngine::awaitedFilesChanged);
    for (int run = 0; run < 2; ++run) {
        b->sync();
        QCOMPARE(b->status(), SyncEngine::Status::idle());
        QCOMPARE(b->engine->awaitedFiles(), QStringList{name});
        QVERIFY(!b->engine->hasUnsent());
        QVERIFY(!QFileInfo::exists(contentPath(*b, uuid)));
    }
    QCOMPARE(awaited.count(), 1);

    s.server().clearFaults();
    const qint64 head = s.account().revision;
    a->sync();
    QCOMPARE(s.account().fileBytes(uuid), bytes);
    QCOMPARE(s.account().revision, head);
    QCOMPARE(b->engine->cursor(), head);

    const int gets = s.count("GET", QStringLiteral("/api/app/files/") + uuid);
    Await::done(b->engine->checkRemote());
    QCOMPARE(s.count("GET", QStringLiteral("/api/app/files/") + uuid), gets + 1);
    QCOMPARE(SyncSide::digestOf(contentPath(*b, uuid)), SyncSide::digestOf(contentPath(*a, uuid)));
    QCOMPARE(b->engine->awaitedFiles(), QStringList());
    QCOMPARE(b->status(), SyncEngine::Status::idle());

    // Nothing awaited any more: a head that has not moved starts no run.
    const int pulls = s.count("GET", QStringLiteral("/api/app/sync"));
    Await::done(b->engine->checkRemote());
    QCOMPARE(s.count("GET", QStringLiteral("/api/app/sync")), pulls);
}

// A file whose bytes left this desk's disk before they went up is for this desk to send: it is named as such, not as
// awaited from the account.
void TestSyncAwaitedContents::aContentNotSentFromHereIsNotAwaited()
{
    SyncServer s;
    auto a = s.side();
    const auto [name, uuid] = addContent(*a, false, content(2000, 4));
    QVERIFY(QFile::remove(contentPath(*a, uuid)));
    a->sync();
    // Its bytes were asked of the account too, which does not hold them.
    QCOMPARE(s.count("GET", QStringLiteral("/api/app/files/") + uuid), 1);
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::unreadableMessage({name})));
    QCOMPARE(a->engine->awaitedFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestSyncAwaitedContents)
#include "tst_SyncAwaitedContents.moc"

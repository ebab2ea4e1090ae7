#include "SyncFixture.h"

#include "library/Library.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Kind = SyncEngine::Status::Kind;

namespace {

const QString push = QStringLiteral("/api/app/sync");
const QString headPath = QStringLiteral("/api/app/sync/head");

// Runs the event loop until the condition holds; the test fails after 10 seconds.
bool until(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

} // namespace

class TestSyncProtocol : public QObject {
    Q_OBJECT

private slots:
    void callsDuringARunGiveOneMoreRun();
    void syncAndWaitAwaitsALaterRun();
    void changesMadeDuringARunArePushedAfterIt();
    void noTokenChangesNothing();
    void head_data();
    void head();
    void debounceCollapsesABurst();
    void unauthorizedSignsOutOnce();
    void engineEndsWhileAPushWaits();
    void hasMoreWithoutProgressFails();
};

void TestSyncProtocol::callsDuringARunGiveOneMoreRun()
{
    SyncServer s;
    auto a = s.side();
    a->client(QStringLiteral("Un"));
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    s.server().inject("GET", push, Fault::hold());
    auto first = a->engine->sync();
    QVERIFY(until([&] { return s.server().heldCount() == 1; }));
    QCOMPARE(a->status(), SyncEngine::Status::syncing());
    for (int i = 0; i < 3; ++i)
        Await::done(a->engine->sync()); // returns at once
    QCOMPARE(runs.count(), 0);
    s.server().releaseHeld();
    QVERIFY(until([&] { return runs.count() == 2 && !a->engine->isRunning(); }));
    QTest::qWait(50);
    QCOMPARE(runs.count(), 2);
    QCOMPARE(s.count("GET", push), 2);
    QCOMPARE(a->status(), SyncEngine::Status::idle());
}

void TestSyncProtocol::syncAndWaitAwaitsALaterRun()
{
    SyncServer s;
    auto a = s.side();
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    s.server().inject("GET", push, Fault::hold());
    auto first = a->engine->sync();
    QVERIFY(until([&] { return s.server().heldCount() == 1; }));
    // Made while the first run waits: only a run that starts afterwards counts.
    a->client(QStringLiteral("Après"));
    bool done = false;
    const auto wait = [&]() -> QCoro::Task<void> {
        co_await a->engine->syncAndWait();
        done = true;
    };
    auto waiting = wait();
    QTest::qWait(20);
    QVERIFY(!done);
    s.server().releaseHeld();
    QVERIFY(until([&] { return done; }));
    QCOMPARE(runs.count(), 2);
    QVERIFY(s.account().record(QStringLiteral("client"), a->context->fetch<Client>().first()->uuid()));
}

// The run saves what was made while it waited, so no save of the user's asks for a push of it: the run that ends
// looks at what changed meanwhile. A run that only took in pulled records asks for nothing more.
void TestSyncProtocol::changesMadeDuringARunArePushedAfterIt()
{
    SyncServer s;
    auto a = s.side();
    a->engine->setDebounceDelay(std::chrono::milliseconds(50));
    const auto before = a->client(QStringLiteral("Avant"));
    a->sync();
    QVERIFY(s.account().record(QStringLiteral("client"), before->uuid()));

    s.server().inject("GET", push, Fault::hold());
    auto running = a->engine->sync();
    QVERIFY(until([&] { return s.server().heldCount() == 1; }));
    const auto during = a->client(QStringLiteral("Pendant"));
    Library::remove(before, *a->context);
    QVERIFY(a->context->save());
    s.server().releaseHeld();
    QVERIFY(until([&] {
        const auto* removed = s.account().record(QStringLiteral("client"), before->uuid());
        return s.account().record(QStringLiteral("client"), during->uuid()) && removed && removed->deleted
            && !a->engine->isRunning();
    }));
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    QCOMPARE(a->context->fetchCount<PendingDeletion>(), 0);

    // In step with the account, neither side runs again on its own.
    auto b = s.side();
    b->engine->setDebounceDelay(std::chrono::milliseconds(50));
    QSignalSpy runsA(a->engine.get(), &SyncEngine::runFinished);
    QSignalSpy runsB(b->engine.get(), &SyncEngine::runFinished);
    b->sync();
    QCOMPARE(b->context->fetchCount<Client>(), 1);
    QTest::qWait(300);
    QCOMPARE(runsB.count(), 1);
    QCOMPARE(runsA.count(), 0);
}

void TestSyncProtocol::noTokenChangesNothing()
{
    SyncServer s;
    auto a = s.side();
    s.server().inject("GET", push, Fault::drop(), 2);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::offline());
    a->token.clear();
    s.server().clearLog();
    a->sync();
    Await::done(a->engine->checkRemote());
    QCOMPARE(a->status(), SyncEngine::Status::offline());
    QVERIFY(s.server().requests().isEmpty());
    QVERIFY(!a->engine->isRunning());
}

void TestSyncProtocol::head_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("startsOffline");
    QTest::addColumn<bool>("syncs");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("finalKind");

    const int idle = int(Kind::idle), offline = int(Kind::offline);
    // The stored cursor is 7 in every row.
    QTest::newRow("same cursor while offline")
        << QByteArray(R"({"requests":3,"cursor":7})") << 200 << true << false << 3 << idle;
    QTest::newRow("older cursor") << QByteArray(R"({"cursor":5})") << 200 << false << false << 0 << idle;
    QTest::newRow("newer cursor") << QByteArray(R"({"requests":2,"cursor":8})") << 200 << false << true << 2 << idle;
    QTest::newRow("no cursor") << QByteArray(R"({"requests":1})") << 200 << false << true << 1 << idle;
    QTest::newRow("cursor as text") << QByteArray(R"({"cursor":"7"})") << 200 << false << true << 0 << idle;
    QTest::newRow("not JSON") << QByteArray("<html>") << 200 << false << true << 0 << idle;
    QTest::newRow("an array") << QByteArray("[7]") << 200 << false << true << 0 << idle;
    QTest::newRow("server error") << QByteArray(R"({"error":"x"})") << 500 << false << true << 0 << idle;
    QTest::newRow("unreachable") << QByteArray() << 0 << false << false << 0 << offline;
}

void TestSyncProtocol::head()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, startsOffline);
    QFETCH(bool, syncs);
    QFETCH(int, requests);
    QFETCH(int, finalKind);

    SyncServer s;
    auto a = s.side();
    a->settings.setValue(SyncEngine::cursorKey(s.id), 7);
    for (int i = 0; i < 7; ++i)
        s.account().putRecord(QStringLiteral("client"), UuidText::make(), {}, true);
    if (startsOffline) {
        s.server().inject("GET", push, Fault::drop(), 2);
        a->sync();
        QCOMPARE(a->status(), SyncEngine::Status::offline());
    }
    if (status == 0)
        s.server().inject("GET", headPath, Fault::drop(), 2);
    else
        s.server().inject("GET", headPath, Fault::status(status, body));
    s.server().clearLog();
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    Await::done(a->engine->checkRemote());
    QCOMPARE(runs.count(), syncs ? 1 : 0);
    QCOMPARE(a->engine->pendingRequests(), requests);
    QCOMPARE(int(a->status().kind), finalKind);
}

void TestSyncProtocol::debounceCollapsesABurst()
{
    SyncServer s;
    auto a = s.side();
    a->engine->setDebounceDelay(std::chrono::milliseconds(150));
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    for (int i = 0; i < 3; ++i) {
        a->engine->scheduleSoon();
        QTest::qWait(40);
    }
    QCOMPARE(runs.count(), 0);
    QVERIFY(until([&] { return runs.count() == 1; }));
    QTest::qWait(300);
    QCOMPARE(runs.count(), 1);
}

void TestSyncProtocol::unauthorizedSignsOutOnce()
{
    SyncServer s;
    auto a = s.side();
    a->client(QStringLiteral("Un"));
    const auto before = a->engine->lastSync();
    s.server().inject("POST", push, Fault::status(401));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::sessionExpired));
    QCOMPARE(a->engine->lastSync(), before);
    // Queued: it may end the engine.
    QCOMPARE(a->unauthorized, 0);
    QVERIFY(until([&] { return a->unauthorized == 1; }));
    QTest::qWait(20);
    QCOMPARE(a->unauthorized, 1);
}

// The scope ends (sign-out) while a push waits for the server: nothing runs on the gone engine and context.
void TestSyncProtocol::engineEndsWhileAPushWaits()
{
    SyncServer s;
    auto a = s.side();
    a->client(QStringLiteral("Un"));
    s.server().inject("POST", push, Fault::hold());
    bool returned = false;
    bool waited = false;
    const auto runOnce = [&]() -> QCoro::Task<void> {
        co_await a->engine->sync();
        returned = true;
    };
    const auto wait = [&]() -> QCoro::Task<void> {
        co_await a->engine->syncAndWait();
        waited = true;
    };
    auto run = runOnce();
    auto waiting = wait();
    QVERIFY(until([&] { return s.server().heldCount() == 1; }));
    a->close();
    QVERIFY(until([&] { return waited; })); // told that no run will come
    s.server().releaseHeld();
    QVERIFY(until([&] { return returned; }));
    QVERIFY(s.account().records.empty() || s.account().records.size() == 1);
}

void TestSyncProtocol::hasMoreWithoutProgressFails()
{
    SyncServer s;
    auto a = s.side();
    a->settings.setValue(SyncEngine::cursorKey(s.id), 4);
    s.server().inject("GET", push,
        Fault::answer(Reply::json(
            {{QStringLiteral("records"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("client")}}}},
                {QStringLiteral("cursor"), 4}, {QStringLiteral("hasMore"), true}})));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::failed(APIError::invalidResponse().description()));
    QCOMPARE(a->engine->cursor(), 4);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
}

QTEST_GUILESS_MAIN(TestSyncProtocol)
#include "tst_SyncProtocol.moc"

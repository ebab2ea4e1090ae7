#include "SyncFixture.h"

#include "library/Library.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Kind = SyncEngine::Status::Kind;

namespace {

const QString push = QStringLiteral("/api/app/sync");
const QString headPath = QStringLiteral("/api/app/sync/head");

// What a run could not hand to the account.
enum class Work { nothing, client, deletion, fileContent };

// What made the run fail.
enum class Outage { unreachable, uploadsUnreachable, pushRefused, pullRefused };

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
    void anEditAfterThePushAndCallsGiveOneMoreRun();
    void syncAndWaitAwaitsALaterRun();
    void changesMadeDuringARunArePushedAfterIt();
    void noTokenChangesNothing();
    void head_data();
    void head();
    void debounceCollapsesABurst();
    void unauthorizedSignsOutOnce();
    void engineEndsWhileAPushWaits();
    void hasMoreWithoutProgressFails();
    void unsentFollowsChangesAndRuns();
    void savesOfItsLibraryAskForARun();
    void headAfterAFailedRun_data();
    void headAfterAFailedRun();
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

// The run asked for during a run also takes what was changed after its push: no second run follows for it.
void TestSyncProtocol::anEditAfterThePushAndCallsGiveOneMoreRun()
{
    SyncServer s;
    auto a = s.side();
    a->engine->setDebounceDelay(std::chrono::milliseconds(50));
    a->sync();
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    s.server().inject("GET", push, Fault::hold());
    auto first = a->engine->sync();
    QVERIFY(until([&] { return s.server().heldCount() == 1; }));
    const auto late = a->client(QStringLiteral("Après l’envoi"));
    for (int i = 0; i < 3; ++i)
        Await::done(a->engine->sync());
    s.server().releaseHeld();
    QVERIFY(until([&] {
        return runs.count() == 2 && !a->engine->isRunning()
            && s.account().record(QStringLiteral("client"), late->uuid());
    }));
    QTest::qWait(300);
    QCOMPARE(runs.count(), 2);
    QCOMPARE(s.count("POST", push), 1);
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
    bool wentThrough = false;
    const auto wait = [&]() -> QCoro::Task<void> {
        wentThrough = co_await a->engine->syncAndWait();
        done = true;
    };
    auto waiting = wait();
    QTest::qWait(20);
    QVERIFY(!done);
    s.server().releaseHeld();
    QVERIFY(until([&] { return done; }));
    QVERIFY(wentThrough);
    QCOMPARE(runs.count(), 2);
    QVERIFY(s.account().record(QStringLiteral("client"), a->context->fetch<Client>().first()->uuid()));

    // A run that fails says so, whether it starts at once or after the running one.
    const Fault maintenance = Fault::status(500, R"({"error":"Maintenance."})");
    s.server().inject("POST", push, maintenance);
    a->client(QStringLiteral("Refusé"));
    QVERIFY(!Await::result(a->engine->syncAndWait()));
    s.server().inject("GET", push, Fault::hold());
    auto held = a->engine->sync();
    QVERIFY(until([&] { return s.server().heldCount() == 1; }));
    a->client(QStringLiteral("Plus tard"));
    s.server().inject("POST", push, maintenance);
    bool laterWentThrough = true;
    const auto waitLater = [&]() -> QCoro::Task<void> { laterWentThrough = co_await a->engine->syncAndWait(); };
    auto later = waitLater();
    s.server().releaseHeld();
    QVERIFY(until([&] { return !laterWentThrough; }));
    QCOMPARE(a->status().kind, SyncEngine::Status::Kind::failed);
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
    // The network layer sends a cut request again by itself a varying number of times: every pull is cut.
    s.server().inject("GET", push, Fault::drop(), -1);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::offline());
    s.server().clearFaults();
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
    // A refusal that may pass by itself is a step of the series: the run comes after the schedule's first pause.
    QTest::newRow("server error") << QByteArray(R"({"error":"x"})") << 500 << false << false << 0 << idle;
    QTest::newRow("refused for good") << QByteArray(R"({"error":"x"})") << 400 << false << true << 0 << idle;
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
    SyncProgress(a->context).setCursor(7);
    for (int i = 0; i < 7; ++i)
        s.account().putRecord(QStringLiteral("client"), UuidText::make(), {}, true);
    if (startsOffline) {
        s.server().inject("GET", push, Fault::drop(), -1);
        a->sync();
        QCOMPARE(a->status(), SyncEngine::Status::offline());
        s.server().clearFaults();
    }
    if (status == 0)
        s.server().inject("GET", headPath, Fault::drop(), -1);
    else
        s.server().inject("GET", headPath, Fault::status(status, body));
    s.server().clearLog();
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    Await::done(a->engine->checkRemote());
    QCOMPARE(runs.count(), syncs ? 1 : 0);
    QCOMPARE(a->engine->pendingRequests(), requests);
    QCOMPARE(int(a->status().kind), finalKind);
    if (!startsOffline)
        QCOMPARE(a->engine->retryPause(), status == 500 ? std::optional(std::chrono::seconds(5)) : std::nullopt);
}

// Each call restarts the wait, so a burst gives one run, a full delay after its last call. A machine too busy to make
// the second call before the first wait ended shows nothing about the restart: such a try is made again.
void TestSyncProtocol::debounceCollapsesABurst()
{
    SyncServer s;
    auto a = s.side();
    const qint64 delay = 400;
    a->engine->setDebounceDelay(std::chrono::milliseconds(delay));
    QSignalSpy starts(a->engine.get(), &SyncEngine::statusChanged);
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    QElapsedTimer clock;
    bool restarted = false;
    for (int attempt = 0; attempt < 20 && !restarted; ++attempt) {
        starts.clear();
        runs.clear();
        clock.start();
        a->engine->scheduleSoon();
        QVERIFY(until([&] { return clock.elapsed() >= delay / 2 || !starts.isEmpty(); }));
        if (starts.isEmpty()) {
            // Back to back, with no event in between: nothing can run before the last call.
            const qint64 lastCall = clock.elapsed();
            for (int i = 0; i < 3; ++i)
                a->engine->scheduleSoon();
            QVERIFY(until([&] { return !starts.isEmpty(); }));
            // A timer may fire a little early, never by half its delay.
            QVERIFY2(clock.elapsed() - lastCall >= delay * 9 / 10, qPrintable(QString::number(clock.elapsed())));
            restarted = true;
        }
        QVERIFY(until([&] { return !runs.isEmpty() && !a->engine->isRunning(); }));
    }
    QVERIFY(restarted);
    // No second run follows: a mark set after the run ends goes off after any run the burst could still start.
    bool marked = false;
    QTimer::singleShot(2 * delay, this, [&] { marked = true; });
    QVERIFY(until([&] { return marked; }));
    QCOMPARE(runs.count(), 1);
    QVERIFY(!a->engine->isRunning());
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
    SyncProgress(a->context).setCursor(4);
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

// Once the engine has run, a save of its own library asks for the next run: what it saved goes up by itself.
void TestSyncProtocol::savesOfItsLibraryAskForARun()
{
    SyncServer s;
    auto a = s.side();
    a->engine->setDebounceDelay(std::chrono::milliseconds(50));
    a->sync();
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    const auto client = a->client(QStringLiteral("Enregistré"));
    QVERIFY(a->context->save());
    QVERIFY(until([&] { return runs.count() == 1 && !a->engine->isRunning(); }));
    QVERIFY(s.account().record(QStringLiteral("client"), client->uuid()));
    QVERIFY(!a->engine->hasUnsent());
}

void TestSyncProtocol::unsentFollowsChangesAndRuns()
{
    SyncServer s;
    auto a = s.side();
    a->engine->setDebounceDelay(std::chrono::milliseconds(50));
    // Nothing has looked yet.
    QVERIFY(a->engine->hasUnsent());
    a->sync();
    QVERIFY(!a->engine->hasUnsent());

    // A change shows at once, before any save or run.
    QSignalSpy changes(a->engine.get(), &SyncEngine::unsentChanged);
    const auto client = a->client(QStringLiteral("Un"));
    QVERIFY(a->engine->hasUnsent());
    QCOMPARE(changes.count(), 1);
    a->sync();
    QVERIFY(!a->engine->hasUnsent());
    QCOMPARE(changes.count(), 2);

    // A change made while a run waits is known when that run ends: the status never says idle beside a stale answer.
    QList<QPair<Kind, bool>> seen;
    connect(a->engine.get(), &SyncEngine::statusChanged, this, [&] {
        seen.append({a->engine->status().kind, a->engine->hasUnsent()});
    });
    s.server().inject("GET", push, Fault::hold());
    auto running = a->engine->sync();
    QVERIFY(QTest::qWaitFor([&] { return s.server().heldCount() == 1; }, 10000));
    client->setFirstName(QStringLiteral("Pendant"));
    s.server().releaseHeld();
    QVERIFY(QTest::qWaitFor([&] { return seen.size() >= 4 && !a->engine->isRunning(); }, 10000));
    QCOMPARE(seen.at(1), qMakePair(Kind::idle, true));
    QCOMPARE(seen.constLast(), qMakePair(Kind::idle, false));
    QCOMPARE(s.account().record(QStringLiteral("client"), client->uuid())->payload.value(QStringLiteral("firstName")),
        QStringLiteral("Pendant"));

    // A deletion waits as its tombstone.
    Library::remove(client, *a->context);
    QVERIFY(a->engine->hasUnsent());
    a->sync();
    QVERIFY(!a->engine->hasUnsent());
    QCOMPARE(a->engine->unsentChanges(), QStringList());
}

// A run that cannot reach the account, or that the account refuses, leaves work behind; the next head check that
// gets an answer sends it without anyone asking, even when the server has nothing new of its own. A refusal from a
// server that answered waits for the try planned after it instead.
void TestSyncProtocol::headAfterAFailedRun_data()
{
    QTest::addColumn<Work>("work");
    QTest::addColumn<Outage>("outage");
    QTest::addColumn<int>("failedKind");
    QTest::addColumn<bool>("waits");

    const int offline = int(Kind::offline), failed = int(Kind::failed);
    QTest::newRow("client made while unreachable") << Work::client << Outage::unreachable << offline << true;
    QTest::newRow("deletion made while unreachable") << Work::deletion << Outage::unreachable << offline << true;
    QTest::newRow("file content not uploaded") << Work::fileContent << Outage::uploadsUnreachable << offline << true;
    QTest::newRow("push refused") << Work::client << Outage::pushRefused << failed << true;
    QTest::newRow("unreachable, nothing made") << Work::nothing << Outage::unreachable << offline << false;
    QTest::newRow("pull refused, nothing made") << Work::nothing << Outage::pullRefused << failed << false;
}

void TestSyncProtocol::headAfterAFailedRun()
{
    QFETCH(Work, work);
    QFETCH(Outage, outage);
    QFETCH(int, failedKind);
    QFETCH(bool, waits);

    SyncServer s;
    auto a = s.side();
    const auto base = a->client(QStringLiteral("Base"));
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());

    std::shared_ptr<Client> made;
    std::shared_ptr<TuneFile> file;
    const QByteArray bytes(2048, 'r');
    switch (work) {
    case Work::nothing:
        break;
    case Work::client:
        made = a->client(QStringLiteral("Hors ligne"));
        break;
    case Work::deletion:
        Library::remove(base, *a->context);
        break;
    case Work::fileContent:
        file = a->file(FileOwner(a->vehicle(base, QStringLiteral("Audi"))), QStringLiteral("lecture.bin"), bytes);
        break;
    }
    switch (outage) {
    case Outage::unreachable:
        s.server().injectEverywhere(Fault::drop());
        break;
    case Outage::uploadsUnreachable:
        s.server().injectAt("PUT", QStringLiteral("/api/app/files/"), 1, Fault::drop(), -1);
        break;
    case Outage::pushRefused:
        s.server().inject("POST", push, Fault::status(500, R"({"error":"Maintenance."})"));
        break;
    case Outage::pullRefused:
        s.server().inject("GET", push, Fault::status(500, R"({"error":"Maintenance."})"));
        break;
    }
    a->sync();
    QCOMPARE(int(a->status().kind), failedKind);
    QCOMPARE(a->engine->hasUnsent(), waits);

    // The server answers again; nothing new waits there.
    s.server().clearFaults();
    QTest::qWait(50);
    s.server().clearLog();
    QSignalSpy runs(a->engine.get(), &SyncEngine::runFinished);
    Await::done(a->engine->checkRemote());
    if (outage == Outage::pushRefused) {
        // Refused by a server that answers: tried again after its own pause, not at each check.
        QCOMPARE(runs.count(), 0);
        QVERIFY(a->engine->retryPause() == std::chrono::seconds(5));
        a->sync();
    } else {
        QCOMPARE(runs.count(), waits ? 1 : 0);
    }
    if (!waits) {
        // Nothing to send: an answer only clears the offline state, and a refusal stays shown.
        QCOMPARE(a->status().kind, failedKind == int(Kind::offline) ? Kind::idle : Kind::failed);
        QCOMPARE(s.count("GET", push), 0);
        return;
    }
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!a->engine->hasUnsent());
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    QCOMPARE(a->context->fetchCount<PendingDeletion>(), 0);
    if (made)
        QVERIFY(s.account().record(QStringLiteral("client"), made->uuid()));
    if (work == Work::deletion)
        QVERIFY(s.account().record(QStringLiteral("client"), base->uuid())->deleted);
    if (file)
        QCOMPARE(s.account().fileBytes(file->uuid()), bytes);
}

QTEST_GUILESS_MAIN(TestSyncProtocol)
#include "tst_SyncProtocol.moc"

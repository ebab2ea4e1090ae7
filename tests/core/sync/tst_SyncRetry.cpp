#include "SyncFixture.h"

#include "MemorySecretStore.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/ServerJson.h"
#include "sync/SyncRetry.h"

#include <QJsonDocument>
#include <QLocale>
#include <QSignalSpy>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Kind = SyncEngine::Status::Kind;

namespace {

enum class Step { push, upload, download };

const QString syncPath = QStringLiteral("/api/app/sync");
const QString headPath = QStringLiteral("/api/app/sync/head");
const QString filesPath = QStringLiteral("/api/app/files/");
const QString fileName = QStringLiteral("lecture.bin");

Fault refusal(int status, const QByteArray& retryAfter = {})
{
    Reply reply = Reply::error(status, QStringLiteral("Refusé par le serveur."));
    if (!retryAfter.isEmpty())
        reply.headers.append({QByteArrayLiteral("Retry-After"), retryAfter});
    return Fault::answer(reply);
}

// What a run left when it ended: its status, and the pause before the next try it planned (0: none).
struct RunEnd {
    Kind kind;
    int pause;
};

// Pauses said in seconds last this many milliseconds here; the head is checked only when a test asks.
SyncPlan::Pace quick()
{
    SyncPlan::Pace pace;
    pace.timeScale = 0.001;
    return pace;
}

// How a refusal's "Retry-After" is written: as it is given, or as a date that many seconds after the desk's clock.
enum class Form { text, imfFixdate, rfc850, asctime };

QByteArray retryAfter(Form form, const QByteArray& text, int offset, const QDateTime& now)
{
    const QDateTime at = now.toUTC().addSecs(offset);
    const QLocale c = QLocale::c();
    switch (form) {
    case Form::text:
        return text;
    case Form::imfFixdate:
        return c.toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    case Form::rfc850:
        return c.toString(at, QStringLiteral("dddd, dd-MMM-yy HH:mm:ss 'GMT'")).toLatin1();
    case Form::asctime:
        return (c.toString(at, QStringLiteral("ddd MMM ")) + QString::number(at.date().day()).rightJustified(2, u' ')
            + c.toString(at, QStringLiteral(" HH:mm:ss yyyy")))
            .toLatin1();
    }
    return {};
}

// The pauses after each run of the desk, in seconds (0: none planned), as the runs end.
struct PauseLog {
    QList<int> pauses;
    QObject context;

    explicit PauseLog(const SyncEngine& engine)
    {
        QObject::connect(&engine, &SyncEngine::runFinished, &context, [this, &engine] {
            const auto pause = engine.retryPause();
            pauses.append(pause ? int(pause->count()) : 0);
        });
    }
};

// A client put on the account by another desk: the server's head moves.
void moveTheHead(FakeServer::Account& account)
{
    Client other;
    other.setLastName(QStringLiteral("Autre bureau"));
    account.putRecord(QStringLiteral("client"), UuidText::make(),
        QJsonDocument::fromJson(*SyncCoding::encode(SyncPayloads::payload(other))).object());
}

// Whether a check of the head went out between two pushes, while the desk waited for its planned try.
bool checkedBetweenPushes(const QList<FakeServer::Request>& log, int pushes)
{
    int seen = 0;
    for (const FakeServer::Request& request : log) {
        if (request.method == "POST" && request.path == syncPath && ++seen == pushes)
            return false;
        if (seen > 0 && request.method == "GET" && request.path == headPath)
            return true;
    }
    return false;
}

} // namespace

class TestSyncRetry : public QObject {
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void serverPausesOnlyLengthen_data();
    void serverPausesOnlyLengthen();
    void checksKeepToThePlan_data();
    void checksKeepToThePlan();
    void aCheckDuringARunAsksForNoOtherRun();
    void theNetworkComingBackAsksThroughThePlan_data();
    void theNetworkComingBackAsksThroughThePlan();
    void aSlowServerIsWaitedFor();
};

void TestSyncRetry::refusals_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("times");
    // The pause planned after each refused run, in seconds; empty when the refusal will not pass by itself.
    QTest::addColumn<QList<int>>("pauses");

    const QList<std::pair<const char*, Step>> steps{
        {"push", Step::push}, {"upload", Step::upload}, {"download", Step::download}};
    for (const auto& [name, step] : steps) {
        const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s, %s", name, what); };
        row("503 once") << step << refusal(503) << 1 << QList<int>{5};
        row("500 three times") << step << refusal(500) << 3 << QList<int>{5, 30, 120};
        row("502 five times") << step << refusal(502) << 5 << QList<int>{5, 30, 120, 300, 300};
        row("408") << step << refusal(408) << 1 << QList<int>{5};
        row("429, Retry-After 7") << step << refusal(429, "7") << 1 << QList<int>{7};
        row("503, Retry-After past the bound") << step << refusal(503, "100000") << 1 << QList<int>{900};
        row("503, Retry-After 0") << step << refusal(503, "0") << 1 << QList<int>{5};
        row("503, Retry-After unreadable") << step << refusal(503, "soon") << 2 << QList<int>{5, 30};
        // The status line and part of a body, then the connection closes: Qt does not send such a request again.
        row("cut connection") << step << Fault::truncate() << 1 << QList<int>{5};
        row("time-out") << step << Fault::hold() << 1 << QList<int>{5};
        row("400") << step << refusal(400) << 1 << QList<int>{};
        row("409") << step << refusal(409) << 1 << QList<int>{};
        row("422") << step << refusal(422) << 1 << QList<int>{};
    }
}

// A refusal that may pass by itself plans the next run, each pause longer than the one before or the one the server
// asks for; the run comes by itself and what was refused reaches its side, sent once more per refusal and no more.
// Any other refusal plans nothing, and a check of the head does not run again for it.
void TestSyncRetry::refusals()
{
    QFETCH(Step, step);
    QFETCH(Fault, fault);
    QFETCH(int, times);
    QFETCH(QList<int>, pauses);

    SyncServer s;
    auto a = s.side();
    auto b = s.side();
    const auto car = a->vehicle(a->client(QStringLiteral("Garage")), QStringLiteral("Audi"));
    const QByteArray bytes = content(4096, 74);
    const auto file = a->file(FileOwner(car), fileName, bytes);
    if (step == Step::download)
        a->sync();
    SyncSide& side = step == Step::download ? *b : *a;
    const QByteArray method = step == Step::push ? "POST" : step == Step::upload ? "PUT" : "GET";
    const QString path = step == Step::push ? syncPath : filesPath + file->uuid();
    s.server().inject(method, path, fault, times);

    side.setPace(quick());
    const bool timesOut = fault.kind == Fault::Kind::hold;
    if (timesOut && step == Step::push)
        side.engine->setTimeScale(0.01);
    else if (timesOut)
        side.engine->setTransferSilence(0.5);
    QList<RunEnd> ends;
    QObject watch;
    connect(side.engine.get(), &SyncEngine::runFinished, &watch, [&] {
        const auto pause = side.engine->retryPause();
        ends.append({side.status().kind, pause ? int(pause->count()) : 0});
        // Only the first run is meant to time out.
        side.engine->setTimeScale(1);
        side.engine->setTransferSilence(180);
    });
    side.sync();
    QVERIFY(!ends.isEmpty());

    if (pauses.isEmpty()) {
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().pause, 0);
        QVERIFY(!side.engine->nextTry());
        QCOMPARE(ends.first().kind, Kind::failed);
        if (step == Step::upload)
            QCOMPARE(side.status().message, SyncEngine::refusedMessage({fileName}));
        if (step == Step::download && fault.reply.status != 422)
            QCOMPARE(side.status().message, SyncEngine::waitingMessage(1));
        // The server answers a check, and nothing is tried again for a refusal that will not pass.
        Await::done(side.engine->checkRemote());
        QCOMPARE(ends.size(), 1);
        // A run asked for does not send again a content the server refused for good.
        side.sync();
        QCOMPARE(s.count(method, path), step == Step::upload ? 1 : 2);
        return;
    }

    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), times + 1, 60000);
    QList<int> planned;
    for (const RunEnd& end : ends.first(times)) {
        QVERIFY(end.kind != Kind::idle || step == Step::upload);
        QVERIFY(end.kind != Kind::offline || !timesOut);
        planned.append(end.pause);
    }
    QCOMPARE(planned, pauses);
    if (timesOut)
        QCOMPARE(ends.first().kind, Kind::slow);
    QCOMPARE(ends.constLast().kind, Kind::idle);
    QCOMPARE(ends.constLast().pause, 0);
    QVERIFY(!side.engine->nextTry());
    QVERIFY(!side.engine->hasUnsent());
    QCOMPARE(s.count(method, path), times + 1);

    if (step != Step::download)
        b->sync();
    QCOMPARE(s.account().fileBytes(file->uuid()), bytes);
    QCOMPARE(SyncSide::digestOf(b->files() + u'/' + b->find<TuneFile>(file->uuid())->storedPath()), file->sha256());
    QCOMPARE(b->state(), a->state());
    // Nothing is sent again once it went through.
    QCOMPARE(s.server().heldCount(), timesOut ? 1 : 0);
    side.sync();
    QCOMPARE(s.count(method, path), times + 1);
}

void TestSyncRetry::serverPausesOnlyLengthen_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<int>>("pauses");

    const QList<int> steps{5, 30, 120};
    QTest::newRow("none") << Form::text << QByteArray() << 0 << steps;
    QTest::newRow("0") << Form::text << QByteArray("0") << 0 << steps;
    QTest::newRow("3 s, shorter than every step") << Form::text << QByteArray("3") << 0 << steps;
    QTest::newRow("90 s, between the steps") << Form::text << QByteArray("90") << 0 << QList<int>{90, 90, 120};
    QTest::newRow("10 min, longer than every step")
        << Form::text << QByteArray("600") << 0 << QList<int>{600, 600, 600};
    QTest::newRow("twenty digits") << Form::text << QByteArray("18446744073709551616") << 0
                                   << QList<int>{900, 900, 900};
    QTest::newRow("leading zeros") << Form::text << QByteArray("0000000000000000000090") << 0
                                   << QList<int>{90, 90, 120};
    QTest::newRow("unreadable") << Form::text << QByteArray("bientôt") << 0 << steps;
    QTest::newRow("signed") << Form::text << QByteArray("+600") << 0 << steps;
    QTest::newRow("numeric zone") << Form::text << QByteArray("Wed, 17 Dec 2025 12:34:56 +0000") << 0 << steps;
    QTest::newRow("IMF-fixdate gone by") << Form::imfFixdate << QByteArray() << -3600 << steps;
    QTest::newRow("IMF-fixdate in 10 min") << Form::imfFixdate << QByteArray() << 600 << QList<int>{600, 600, 600};
    QTest::newRow("RFC 850 in 10 min") << Form::rfc850 << QByteArray() << 600 << QList<int>{600, 600, 600};
    QTest::newRow("asctime in 10 min") << Form::asctime << QByteArray() << 600 << QList<int>{600, 600, 600};
    QTest::newRow("IMF-fixdate in a day") << Form::imfFixdate << QByteArray() << 86400 << QList<int>{900, 900, 900};
}

// The server's pause lengthens the schedule's step, never shortens it, held at 15 min; the series goes on as the
// schedule says whatever the server asked, and each refused push is sent once more per planned try.
void TestSyncRetry::serverPausesOnlyLengthen()
{
    QFETCH(Form, form);
    QFETCH(QByteArray, text);
    QFETCH(int, offset);
    QFETCH(QList<int>, pauses);

    SyncServer s;
    auto a = s.side();
    a->setPace(quick());
    a->client(QStringLiteral("Garage"));
    s.server().inject("POST", syncPath, refusal(503, retryAfter(form, text, offset, a->clock.now())), 3);
    PauseLog log(*a->engine);
    a->engine->sync();
    QTRY_COMPARE_WITH_TIMEOUT(log.pauses.size(), 4, 60000);
    QCOMPARE(log.pauses.first(3), pauses);
    QCOMPARE(log.pauses.constLast(), 0);
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(s.count("POST", syncPath), 4);
}

void TestSyncRetry::checksKeepToThePlan_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("headMoves");
    QTest::newRow("503, checks during the planned tries") << 503 << false;
    QTest::newRow("503, the head moved by another desk") << 503 << true;
    QTest::newRow("400, checks after a refusal for good") << 400 << false;
    QTest::newRow("400, the head moved by another desk") << 400 << true;
}

// The desk checks the head by itself while the server refuses its push. No check goes out while a try is planned
// after a refusal, so a moved head sends nothing before its time; after a refusal for good the checks go on and
// send nothing again until a change is made here. Each refused push goes once more per planned try, no more.
void TestSyncRetry::checksKeepToThePlan()
{
    QFETCH(int, status);
    QFETCH(bool, headMoves);

    SyncServer s;
    auto a = s.side();
    a->sync();
    // The steps last 50 ms, 300 ms and 1.2 s; a check goes 50 ms after the one before has ended.
    SyncPlan::Pace pace;
    pace.timeScale = 0.01;
    a->setPace(pace);
    a->engine->setDebounceDelay(std::chrono::milliseconds(20));
    a->engine->startChecks();
    a->client(QStringLiteral("Garage"));
    s.server().clearLog();
    const int times = status == 503 ? 3 : -1;
    s.server().inject("POST", syncPath, refusal(status), times);
    a->engine->sync();
    if (headMoves)
        moveTheHead(s.account());
    const auto checks = [&s] { return s.count("GET", headPath); };

    if (status == 503) {
        QTRY_COMPARE_WITH_TIMEOUT(s.count("POST", syncPath), 4, 60000);
        QTRY_COMPARE(a->status(), SyncEngine::Status::idle());
        QVERIFY(!checkedBetweenPushes(s.server().requests(), 4));
        // The checks take their pace again once the push went through, and send nothing more.
        const int after = checks();
        QTRY_VERIFY(checks() >= after + 3);
        QCOMPARE(s.count("POST", syncPath), 4);
        QCOMPARE(a->context->fetch<Client>().size(), headMoves ? 2 : 1);
        return;
    }

    QTRY_VERIFY(checks() >= 3);
    QCOMPARE(s.count("POST", syncPath), 1);
    QVERIFY(!a->engine->nextTry());
    // A change made here is sent, and refused once more.
    a->client(QStringLiteral("Nouveau"));
    QVERIFY(a->context->save());
    QTRY_COMPARE(s.count("POST", syncPath), 2);
    const int after = checks();
    QTRY_VERIFY(checks() >= after + 3);
    QCOMPARE(s.count("POST", syncPath), 2);
}

// A check of the head whose refusal comes back while a run is under way: the run answers for itself, and no other
// run follows it.
void TestSyncRetry::aCheckDuringARunAsksForNoOtherRun()
{
    SyncServer s;
    auto a = s.side();
    a->sync();
    a->client(QStringLiteral("Garage"));
    s.server().clearLog();
    s.server().inject("GET", headPath, refusal(503));
    // The push is answered after the check's refusal has come back.
    s.server().inject("POST", syncPath, Fault::delay(300));
    int runs = 0;
    QObject watch;
    connect(a->engine.get(), &SyncEngine::runFinished, &watch, [&runs] { ++runs; });
    QCoro::Task<void> check = a->engine->checkRemote();
    a->engine->sync();
    QTRY_VERIFY(runs >= 1 && !a->engine->isRunning());
    Await::done(std::move(check));
    QCOMPARE(s.count("GET", headPath), 1);
    QCOMPARE(runs, 1);
    QCOMPARE(s.count("POST", syncPath), 1);
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!a->engine->nextTry());
}

void TestSyncRetry::theNetworkComingBackAsksThroughThePlan_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the server could not be reached") << false;
    QTest::newRow("the server refused") << true;
}

// The session hears the server again while a run is planned: the run comes at once when the server could not be
// reached, and keeps its planned time when the server itself refused it.
void TestSyncRetry::theNetworkComingBackAsksThroughThePlan()
{
    QFETCH(bool, refused);
    SyncServer s;
    auto a = s.side();
    a->sync();
    MemorySecretStore secrets;
    secrets.set(Keychain::tokenAccount, a->token);
    a->settings.setValue(AuthStore::userKey, ServerJson::bytes(ProUser::fromJson(s.account().profileJson())->toJson()));
    AuthStore auth(APIClient(a->network, &a->settings), &secrets, &a->settings);
    s.server().injectEverywhere(refused ? refusal(503) : Fault::drop());
    Await::done(auth.restore());
    QVERIFY(auth.offline());
    a->engine->followSession(&auth);
    const auto client = a->client(QStringLiteral("Garage"));
    a->sync();
    QVERIFY(a->engine->nextTry());
    s.server().clearFaults();
    const int pushes = s.count("POST", syncPath);

    auth.serverAnswered();
    QVERIFY(!auth.offline());
    if (refused) {
        QVERIFY(!a->engine->isRunning());
        QVERIFY(a->engine->nextTry());
        QCOMPARE(s.count("POST", syncPath), pushes);
        return;
    }
    QTRY_VERIFY(s.account().record(QStringLiteral("client"), client->uuid()));
    QTRY_COMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!a->engine->nextTry());
    QCOMPARE(s.count("POST", syncPath), pushes + 1);
}

// Every answer comes later than a check of the head used to wait for, though within its time-out: the desk does not
// call itself offline, and each change goes up once.
void TestSyncRetry::aSlowServerIsWaitedFor()
{
    SyncServer s;
    // The client's time-outs half the program's: the head check used to give up after 5 s here, and now waits 10 s.
    auto a = s.side(0.5);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    const auto client = a->client(QStringLiteral("Lenteur"));
    s.server().clearLog();
    s.server().injectEverywhere(Fault::delay(7000));
    QList<Kind> seen;
    QObject watch;
    connect(a->engine.get(), &SyncEngine::statusChanged, &watch, [&] { seen.append(a->status().kind); });

    Await::done(a->engine->checkRemote());
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(s.count("GET", QStringLiteral("/api/app/sync/head")) == 1);
    a->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QVERIFY(!seen.contains(Kind::offline));
    QVERIFY(!seen.contains(Kind::slow));
    QVERIFY(s.account().record(QStringLiteral("client"), client->uuid()));
    QCOMPARE(s.count("POST", syncPath), 1);
    QVERIFY(!a->engine->nextTry());

    // A server that does not answer in time at all is slow, not out of reach, and the run is tried again.
    s.server().clearFaults();
    s.server().inject("GET", QStringLiteral("/api/app/sync/head"), Fault::hold());
    a->engine->setTimeScale(0.05);
    Await::done(a->engine->checkRemote());
    QCOMPARE(a->status(), SyncEngine::Status::slow());
}

QTEST_MAIN(TestSyncRetry)

#include "tst_SyncRetry.moc"

#include "SyncFixture.h"

#include "sync/SyncRetry.h"

#include <QSignalSpy>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Kind = SyncEngine::Status::Kind;

namespace {

enum class Step { push, upload, download };

const QString syncPath = QStringLiteral("/api/app/sync");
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

// Pauses said in seconds last this many milliseconds here.
SyncRetry::Schedule quick()
{
    SyncRetry::Schedule schedule;
    schedule.timeScale = 0.001;
    return schedule;
}

} // namespace

class TestSyncRetry : public QObject {
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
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
        row("503, Retry-After 0") << step << refusal(503, "0") << 1 << QList<int>{1};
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

    const bool timesOut = fault.kind == Fault::Kind::hold;
    if (timesOut && step == Step::push)
        side.engine->setTimeScale(0.01);
    else if (timesOut)
        side.engine->setTransferSilence(0.5);
    side.engine->setRetrySchedule(quick());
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

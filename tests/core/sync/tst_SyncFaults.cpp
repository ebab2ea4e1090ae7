#include "SyncFixture.h"

#include <QJsonArray>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Kind = SyncEngine::Status::Kind;

namespace {

enum class Step { head, push1, push2, pull1, pull3, upload, download };
enum class Outcome { idle, offline, slow, expired, failed, waiting, refused };

struct Target {
    QByteArray method;
    QString path;
    int nth;
};

Target target(Step step)
{
    const QString sync = QStringLiteral("/api/app/sync");
    const QString files = QStringLiteral("/api/app/files/");
    switch (step) {
    case Step::head:
        return {"GET", QStringLiteral("/api/app/sync/head"), 1};
    case Step::push1:
        return {"POST", sync, 1};
    case Step::push2:
        return {"POST", sync, 2};
    case Step::pull1:
        return {"GET", sync, 1};
    case Step::pull3:
        return {"GET", sync, 3};
    case Step::upload:
        return {"PUT", files, 1};
    case Step::download:
        return {"GET", files, 1};
    }
    return {};
}

// The scale of the client's time-outs while a call the server never answers waits: it ends within a second or two,
// and the calls before it in the run keep time-outs that no busy machine reaches. Head and call time-outs scale
// together, so the step that times out decides the scale (files have a silence of their own).
double timeScale(Step step)
{
    switch (step) {
    case Step::head:
        return 0.05; // the first call of a check: its 10 s become 0.5 s
    case Step::push1:
        return 0.01; // the first call of a run: its 60 s become 0.6 s
    default:
        return 0.04; // after calls that must go through: 60 s become 2.4 s
    }
}

// A second push batch needs more records than one batch holds; the other steps need a few pages of ten.
int clientsFor(Step step)
{
    return step == Step::push2 ? int(SyncEngine::batchSize) + 40 : 24;
}

} // namespace

class TestSyncFaults : public QObject {
    Q_OBJECT

private slots:
    void faultTable_data();
    void faultTable();
};

void TestSyncFaults::faultTable_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("times");
    QTest::addColumn<Outcome>("outcome");

    const QList<std::pair<const char*, Step>> steps{{"head", Step::head}, {"push batch 1", Step::push1},
        {"push batch 2", Step::push2}, {"pull page 1", Step::pull1}, {"pull page 3", Step::pull3},
        {"upload", Step::upload}, {"download", Step::download}};
    const auto error = [](int status) { return Fault::status(status, R"({"error":"Refusé par le serveur."})"); };
    for (const auto& [name, step] : steps) {
        const bool head = step == Step::head;
        const bool upload = step == Step::upload;
        const bool download = step == Step::download;
        const bool pull = step == Step::pull1 || step == Step::pull3;
        const bool push = step == Step::push1 || step == Step::push2;
        const auto row = [&](const char* fault) -> QTestData& { return QTest::addRow("%s, %s", name, fault); };
        // The head passes every answer but an unreachable server on to a full run, which then goes through; one that
        // may pass by itself (a server error) plans that run after the schedule's first pause instead.
        const Outcome refused = head ? Outcome::idle : Outcome::expired;
        row("401") << step << error(401) << 1 << refused;
        row("403") << step << error(403) << 1 << refused;
        // A download the server refuses leaves that file waiting for the next run; the others still come.
        const Outcome serverError = download ? Outcome::waiting : head || upload ? Outcome::idle : Outcome::failed;
        // A content the server refuses for good is named, and not sent again until it changes.
        row("413") << step << error(413) << 1 << (upload ? Outcome::refused : serverError);
        row("500") << step << error(500) << 1 << serverError;
        row("422") << step << error(422) << 1 << (head ? Outcome::idle : upload ? Outcome::refused : Outcome::failed);
        // A proxy's error page: refused like any server error.
        row("not JSON") << step << Fault::status(502, "<html>", "text/html") << 1 << serverError;
        // An accepted push or upload is not read: only the answers read can be of the wrong shape.
        if (!push && !upload)
            row("top-level array") << step << Fault::status(200, "[]") << 1
                                   << (pull              ? Outcome::failed
                                              : download ? Outcome::waiting
                                                         : Outcome::idle);
        // A body far beyond its ceiling (a JSON reply's, or the size the file's record announces) is refused as it
        // arrives: a JSON reply as a failed transfer, a file's body as that file's failure.
        if (!push && !upload)
            row("200 MB chunked") << step << Fault::flood(qint64(200) << 20) << 1
                                  << (download ? Outcome::waiting : Outcome::offline);
        if (download)
            row("one byte more than announced")
                << step << Fault::status(200, QByteArray(1025, 'o'), "application/octet-stream") << 1
                << Outcome::waiting;
        // Never answered: the client's own time-out ends the request, however slow the machine. The server took the
        // connection: it is slow, not out of reach.
        row("time-out") << step << Fault::hold() << 1 << Outcome::slow;
        // Qt sends a request again after a broken connection: every attempt from the nth on breaks.
        row("dropped connection") << step << Fault::drop() << -1 << Outcome::offline;
        row("cut connection") << step << Fault::truncate() << -1 << Outcome::offline;
        if (pull)
            row("more without progress") << step
                                         << Fault::answer(Reply::json({{QStringLiteral("records"), QJsonArray()},
                                                {QStringLiteral("cursor"), 0}, {QStringLiteral("hasMore"), true}}))
                                         << 1 << Outcome::failed;
    }
}

void TestSyncFaults::faultTable()
{
    QFETCH(Step, step);
    QFETCH(Fault, fault);
    QFETCH(int, times);
    QFETCH(Outcome, outcome);

    const bool timesOut = fault.kind == Fault::Kind::hold;
    const int clients = clientsFor(step);
    SyncServer s;
    s.server().setPullPageSize(step == Step::push2 ? 100 : 10);
    auto a = s.side();
    for (int i = 0; i < clients; ++i)
        a->client(QStringLiteral("Client %1").arg(i));
    const auto owner = a->client(QStringLiteral("Garage"));
    const auto car = a->vehicle(owner, QStringLiteral("Audi"));
    const auto file = a->file(FileOwner(car), QStringLiteral("ori.bin"), QByteArray(1024, 'o'));
    a->expense(QStringLiteral("Pièces"), QByteArray("reçu"));
    auto b = s.side();

    const Target where = target(step);
    const bool onB = step == Step::pull1 || step == Step::pull3 || step == Step::download;
    if (onB)
        a->sync();
    s.server().injectAt(where.method, where.path, where.nth, fault, times);
    SyncSide& side = onB ? *b : *a;
    const qint64 cursorBefore = side.engine->cursor();
    const bool transfer = step == Step::upload || step == Step::download;
    if (timesOut && transfer)
        side.engine->setTransferSilence(0.5);
    else if (timesOut)
        side.engine->setTimeScale(timeScale(step));
    if (step == Step::head) {
        s.account().revision = 1; // something to pull
        Await::done(side.engine->checkRemote());
    } else {
        side.sync();
    }
    side.engine->setTimeScale(1);
    side.engine->setTransferSilence(180);
    // The request that timed out is the one the row names, still unanswered.
    if (timesOut)
        QCOMPARE(s.server().heldCount(), 1);

    switch (outcome) {
    case Outcome::idle:
        QCOMPARE(side.status(), SyncEngine::Status::idle());
        break;
    case Outcome::offline:
        QVERIFY2(side.status() == SyncEngine::Status::offline(),
            qPrintable(QStringLiteral("status %1 %2").arg(int(side.status().kind)).arg(side.status().message)));
        break;
    case Outcome::refused:
        QCOMPARE(side.status(), SyncEngine::Status::failed(SyncEngine::refusedMessage({QStringLiteral("ori.bin")})));
        break;
    case Outcome::slow:
        QCOMPARE(side.status(), SyncEngine::Status::slow());
        break;
    case Outcome::expired:
        QCOMPARE(side.status(), SyncEngine::Status::failed(SyncEngine::sessionExpired));
        QVERIFY(QTest::qWaitFor([&] { return side.unauthorized == 1; }, 5000));
        break;
    case Outcome::failed:
        QCOMPARE(side.status().kind, Kind::failed);
        QVERIFY(!side.status().message.isEmpty());
        QVERIFY(side.status().message != SyncEngine::sessionExpired);
        break;
    case Outcome::waiting:
        // Every record came, and the receipt after the failed file too.
        QCOMPARE(side.status(), SyncEngine::Status::failed(SyncEngine::waitingMessage(1)));
        QVERIFY(side.engine->lastSync());
        QCOMPARE(side.context->fetchCount<Client>(), clients + 1);
        QVERIFY(!QFileInfo::exists(side.files() + u'/' + file->storedPath()));
        for (const auto& expense : side.context->fetch<Expense>())
            QCOMPARE(SyncSide::digestOf(side.files() + u'/' + expense->receiptPath()), expense->receiptSha256());
        break;
    }
    if (outcome != Outcome::idle && outcome != Outcome::waiting && outcome != Outcome::refused) {
        QVERIFY(!side.engine->lastSync());
        // The pages before the failed one stay applied and saved, and the cursor covers them.
        if (step == Step::pull1)
            QCOMPARE(side.engine->cursor(), cursorBefore);
        if (step == Step::pull3) {
            QCOMPARE(side.engine->cursor(), 20);
            QCOMPARE(side.context->fetchCount<Client>(), 20);
            QVERIFY(!side.context->hasChanges());
        }
    }

    // Nothing is lost: once the server behaves, both sides hold the same records and bytes. A content refused for
    // good goes again only once the program starts again.
    s.server().clearFaults();
    if (outcome == Outcome::refused) {
        a->sync();
        QCOMPARE(a->status(), SyncEngine::Status::failed(SyncEngine::refusedMessage({QStringLiteral("ori.bin")})));
        a->close();
        a->open();
    }
    a->sync();
    b->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->context->fetchCount<Client>(), clients + 1);
    QCOMPARE(b->state(), a->state());
    QCOMPARE(s.account().files.value(file->uuid()), QByteArray(1024, 'o'));
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    QCOMPARE(b->engine->unsentChanges(), QStringList());
}

QTEST_GUILESS_MAIN(TestSyncFaults)
#include "tst_SyncFaults.moc"

#include "SyncFixture.h"

#include <QJsonArray>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;
using Kind = SyncEngine::Status::Kind;

namespace {

enum class Step { head, push1, push2, pull1, pull3, upload, download };
enum class Outcome { idle, offline, expired, failed, waiting };

struct Target {
    QByteArray method;
    QString path;
    int nth;
    int delayMs; // past the request's time-out
};

Target target(Step step)
{
    const QString sync = QStringLiteral("/api/app/sync");
    const QString files = QStringLiteral("/api/app/files/");
    switch (step) {
    case Step::head:
        return {"GET", QStringLiteral("/api/app/sync/head"), 1, 600};
    case Step::push1:
        return {"POST", sync, 1, 1800};
    case Step::push2:
        return {"POST", sync, 2, 1800};
    case Step::pull1:
        return {"GET", sync, 1, 1800};
    case Step::pull3:
        return {"GET", sync, 3, 1800};
    case Step::upload:
        return {"PUT", files, 1, 4200};
    case Step::download:
        return {"GET", files, 1, 4200};
    }
    return {};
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
        // The head passes every answer but an unreachable server on to a full run, which then goes through.
        const Outcome refused = head ? Outcome::idle : Outcome::expired;
        row("401") << step << error(401) << 1 << refused;
        row("403") << step << error(403) << 1 << refused;
        // A download the server refuses leaves that file waiting for the next run; the others still come.
        const Outcome serverError = download ? Outcome::waiting : head || upload ? Outcome::idle : Outcome::failed;
        row("413") << step << error(413) << 1 << serverError;
        row("500") << step << error(500) << 1 << serverError;
        row("422") << step << error(422) << 1 << (head || upload ? Outcome::idle : Outcome::failed);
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
        row("time-out") << step << Fault::delay(target(step).delayMs) << 1 << Outcome::offline;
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

    SyncServer s;
    s.server().setPullPageSize(100);
    auto a = s.side();
    for (int i = 0; i < 240; ++i)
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
    if (step == Step::head) {
        s.account().revision = 1; // something to pull
        Await::done(side.engine->checkRemote());
    } else {
        side.sync();
    }

    switch (outcome) {
    case Outcome::idle:
        QCOMPARE(side.status(), SyncEngine::Status::idle());
        break;
    case Outcome::offline:
        QVERIFY2(side.status() == SyncEngine::Status::offline(),
            qPrintable(QStringLiteral("status %1 %2").arg(int(side.status().kind)).arg(side.status().message)));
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
        QCOMPARE(side.context->fetchCount<Client>(), 241);
        QVERIFY(!QFileInfo::exists(side.files() + u'/' + file->storedPath()));
        for (const auto& expense : side.context->fetch<Expense>())
            QCOMPARE(SyncSide::digestOf(side.files() + u'/' + expense->receiptPath()), expense->receiptSha256());
        break;
    }
    if (outcome != Outcome::idle && outcome != Outcome::waiting) {
        QVERIFY(!side.engine->lastSync());
        // The pages before the failed one stay applied and saved, and the cursor covers them.
        if (step == Step::pull1)
            QCOMPARE(side.engine->cursor(), cursorBefore);
        if (step == Step::pull3) {
            QCOMPARE(side.engine->cursor(), 200);
            QCOMPARE(side.context->fetchCount<Client>(), 200);
            QVERIFY(!side.context->hasChanges());
        }
    }

    // Nothing is lost: once the server behaves, both sides hold the same records and bytes.
    s.server().clearFaults();
    QTest::qWait(step == Step::head || outcome != Outcome::offline ? 0 : 100);
    a->sync();
    b->sync();
    QCOMPARE(a->status(), SyncEngine::Status::idle());
    QCOMPARE(b->status(), SyncEngine::Status::idle());
    QCOMPARE(b->context->fetchCount<Client>(), 241);
    QCOMPARE(b->state(), a->state());
    QCOMPARE(s.account().files.value(file->uuid()), QByteArray(1024, 'o'));
    QCOMPARE(a->engine->unsentChanges(), QStringList());
    QCOMPARE(b->engine->unsentChanges(), QStringList());
}

QTEST_GUILESS_MAIN(TestSyncFaults)
#include "tst_SyncFaults.moc"

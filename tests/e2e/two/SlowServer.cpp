/*
 * Has two desks exchange a client each while the fake server holds back its answers, then lets the
 * server answer at once and checks that both settle. onFirstDesk owns the server and leads;
 * onSecondDesk runs in another process and follows by signals: it raises "ready", waits for
 * "slow", raises "received", waits for "answering" and raises "done". Only the first process can
 * read the account's records and the request log, so pushes and head checks are counted there.
 * Each desk watches its own status row throughout with a RowWatch.
 */
#include "SlowServer.h"

#include "Desks.h"
#include "Drive.h"

#include "model/Client.h"
#include "model/ModelContext.h"
#include "shell/AccountScope.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncEngine.h"

#include <QHash>

#include <algorithm>

namespace SlowServer {

namespace {

// Later than the ten seconds a check of the head used to wait before the desk called itself offline.
constexpr int lateMs = 12000;
// Twenty late answers in a row: 240000 / 12000 = 20. A wait here spans several requests, each held
// back for twelve seconds.
constexpr int patience = 240000;

const QString firstName = QStringLiteral("Margot"), firstLastName = QStringLiteral("Lenoir");
const QString secondName = QStringLiteral("Théo"), secondLastName = QStringLiteral("Wouters");

// False as long as the window has no account scope or the scope no context, so it can be polled at
// any moment. The last name serves as the key because the uuid given on the other desk is not
// known here.
bool holdsClient(const Computer& computer, const QString& lastName)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    if (!scope || !scope->context())
        return false;
    const auto clients = scope->context()->fetch<Client>();
    return std::any_of(
        clients.begin(), clients.end(), [&](const auto& client) { return client->lastName() == lastName; });
}

// Null until a push has brought the client, which makes it a condition to wait on. The pointer
// leads into the account's own records, so callers use it at once and do not keep it.
const FakeServer::StoredRecord* clientOnServer(const FakeServer::Account& account, const QString& lastName)
{
    for (const auto& [key, record] : account.records) {
        if (record.kind == u"client" && record.payload.value(QStringLiteral("lastName")).toString() == lastName)
            return &record;
    }
    return nullptr;
}

// The pushes that carried the record.
int pushesOf(const FakeServer& server, const QString& uuid)
{
    // A request counts once, however often its body holds the uuid.
    const QList<FakeServer::Request> pushes = server.requests("POST", QStringLiteral("/api/app/sync"));
    return int(std::count_if(pushes.begin(), pushes.end(),
        [&uuid](const FakeServer::Request& request) { return request.body.contains(uuid.toUtf8()); }));
}

// Whether each of the two desks (by its session) has begun three checks of the head since the log's entry from: a
// desk begins one only once the one before has ended, so two of them at least were answered late.
bool eachDeskWaitedForItsChecks(const FakeServer& server, qsizetype from)
{
    // Counted by session: if the log holds A, B, A, A, B, B the counts are 3 and 3 and the answer
    // is true; four checks by A and two by B give false. The size is tested too, since one busy
    // desk alone would satisfy all_of.
    QHash<QByteArray, int> checks;
    const QList<FakeServer::Request>& log = server.requests();
    for (qsizetype i = from; i < log.size(); ++i) {
        if (log.at(i).method == "GET" && log.at(i).path == u"/api/app/sync/head")
            ++checks[log.at(i).header("Authorization")];
    }
    return checks.size() == 2 && std::all_of(checks.cbegin(), checks.cend(), [](int count) { return count >= 3; });
}

SyncStatusRow* rowOf(const Computer& computer)
{
    return computer.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
}

} // namespace

void onFirstDesk(FakeServer& server, FakeServer::Account& account, const QString& email)
{
    Computer first;
    Desks::startSignedIn(first, server.baseUrl(), email);
    SyncEngine* engine = Desks::engineOf(first);
    QVERIFY(engine);
    QTRY_VERIFY_WITH_TIMEOUT(engine->lastSync().has_value() && !engine->isRunning(), 60000);
    Desks::OtherDesk second;
    QVERIFY(second.start(role, server.baseUrl(), email));

    // Every answer comes late from now on; both desks make a client.
    Desks::RowWatch watch(first);
    // Marks the log before the delay begins, so that checks answered quickly are left out of the
    // count.
    const qsizetype slowFrom = server.requests().size();
    server.injectEverywhere(FakeServer::Fault::delay(lateMs));
    // Raised after the delay is in place, so that the second desk's client is made, pushed and
    // received under it.
    QVERIFY(second.raise(QStringLiteral("slow")));
    Desks::addClient(firstName, firstLastName);
    QTRY_VERIFY_WITH_TIMEOUT(
        clientOnServer(account, firstLastName) && clientOnServer(account, secondLastName), patience);
    QTRY_VERIFY_WITH_TIMEOUT(holdsClient(first, secondLastName), patience);
    QVERIFY(second.waitFor(QStringLiteral("received")));
    // The second desk stays up meanwhile, waiting for "answering", so its session is still there
    // to be counted.
    QTRY_VERIFY_WITH_TIMEOUT(eachDeskWaitedForItsChecks(server, slowFrom), patience);
    QVERIFY(!watch.offline && !watch.slow);

    // The server answers at once again.
    server.clearFaults();
    QVERIFY(second.raise(QStringLiteral("answering")));
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(first)->titleText(), QStringLiteral("Synchronisé"), patience);
    QVERIFY(second.waitFor(QStringLiteral("done")));
    QCOMPARE(Workshop::finished(*second.process), 0);
    QVERIFY(!watch.offline && !watch.slow);
    QVERIFY(holdsClient(first, firstLastName));
    // Counted once the other process has ended, so a repeated push from it would be in the log.
    // Both lookups are non-null, as the first wait above found both clients.
    QCOMPARE(pushesOf(server, clientOnServer(account, firstLastName)->uuid), 1);
    QCOMPARE(pushesOf(server, clientOnServer(account, secondLastName)->uuid), 1);
    first.quit();
}

void onSecondDesk()
{
    Computer second;
    Desks::startSignedInAsTold(second);
    SyncEngine* engine = Desks::engineOf(second);
    QVERIFY(engine);
    QTRY_VERIFY_WITH_TIMEOUT(engine->lastSync().has_value() && !engine->isRunning(), 60000);
    // In place before "ready" is raised, so the row is watched from before the first late answer.
    Desks::RowWatch watch(second);
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("ready")));

    QVERIFY(Desks::waitFor(Desks::handshake(), QStringLiteral("slow")));
    Desks::addClient(secondName, secondLastName);
    QTRY_VERIFY_WITH_TIMEOUT(holdsClient(second, firstLastName), patience);
    QVERIFY(!watch.offline && !watch.slow);
    // Raised after the check of the row, so the first desk moves on only if this one stayed quiet
    // under the delay.
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("received")));

    QVERIFY(Desks::waitFor(Desks::handshake(), QStringLiteral("answering")));
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(second)->titleText(), QStringLiteral("Synchronisé"), patience);
    QVERIFY(!watch.offline && !watch.slow);
    QVERIFY(holdsClient(second, secondLastName));
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("done")));
    second.quit();
}

} // namespace SlowServer

/*
 * Takes one file through refused transfers between two desks that are two processes sharing one
 * fake server. onSendingDesk owns the server and its account: it arms the refusals, adds the file,
 * counts the requests and starts the other process, which runs onFetchingDesk. That one raises
 * "ready" once its status row is watched and "arrived" once it holds the bytes and shows the file.
 * The upload has to be finished and counted before the second desk starts, because both counts are
 * read from the same request log.
 */
#include "RefusedTransfers.h"

#include "Desks.h"
#include "Drive.h"

#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "shell/AccountScope.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncEngine.h"

namespace RefusedTransfers {

namespace {

const QByteArray refusal = R"({"error":"Service momentanément indisponible."})";

// Runs tried again after a refusal come after a hundredth of their pauses: 50 ms, 300 ms, 1.2 s, then every 3 s.
constexpr double quickPlan = 0.01;

} // namespace

void onSendingDesk(FakeServer& server, FakeServer::Account& account, const QString& email, int times)
{
    // Put on the account before the desk signs in, so that the first sync brings the job whose row
    // is clicked below.
    Desks::putCarWithJob(account, plate);
    Computer first;
    first.timeScale = quickPlan;
    Desks::startSignedIn(first, server.baseUrl(), email);
    SyncEngine* engine = Desks::engineOf(first);
    QVERIFY(engine);
    QTRY_VERIFY_WITH_TIMEOUT(engine->lastSync().has_value() && !engine->isRunning(), 60000);
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));

    // The upload is refused, then tried again by itself until the account holds the bytes.
    Desks::RowWatch watch(first);
    // Armed before the file is added, or the first upload could pass unrefused. The path stops at
    // the folder because the uuid is known only once the file exists.
    server.injectAt("PUT", QStringLiteral("/api/app/files/"), 1, FakeServer::Fault::status(503, refusal), times);
    const QByteArray bytes(2 << 20, 'r');
    Desks::addFile(first, fileName, bytes);
    QTRY_VERIFY_WITH_TIMEOUT(Desks::theFile(first), 10000);
    const QString uuid = Desks::theFile(first)->uuid();
    const QString path = QStringLiteral("/api/app/files/") + uuid;
    QTRY_COMPARE_WITH_TIMEOUT(account.fileBytes(uuid), bytes, 120000);
    auto* row = first.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
    QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), QStringLiteral("Synchronisé"), 60000);
    // The refusals and the one upload that passed: with times = 2, two answers of 503 and a third
    // request accepted, so 3. Counted after the row settles, so that a needless repeat would show.
    QCOMPARE(int(server.requests("PUT", path).size()), times + 1);
    QCOMPARE(Desks::theFile(first)->uploadedSha(), Desks::theFile(first)->sha256());
    QVERIFY(watch.namedNextTry);
    QVERIFY(!watch.offline);
    QVERIFY(!engine->nextTry());

    // The other desk's download is refused as many times, and the file comes all the same.
    server.inject("GET", path, FakeServer::Fault::status(503, refusal), times);
    // Started only once the download's refusals are armed, as this desk fetches the file without
    // being asked.
    Desks::OtherDesk second;
    QVERIFY(second.start(role, server.baseUrl(), email));
    QVERIFY(second.waitFor(QStringLiteral("arrived")));
    QCOMPARE(Workshop::finished(*second.process), 0);
    QCOMPARE(int(server.requests("GET", path).size()), times + 1);
    // Still the count from before: the second desk's fetching made nobody upload the file again.
    QCOMPARE(int(server.requests("PUT", path).size()), times + 1);
    QCOMPARE(row->titleText(), QStringLiteral("Synchronisé"));
    first.quit();
}

void onFetchingDesk()
{
    Computer second;
    second.timeScale = quickPlan;
    Desks::startSignedInAsTold(second);
    SyncEngine* engine = Desks::engineOf(second);
    QVERIFY(engine);
    Desks::RowWatch watch(second);
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("ready")));

    // The file's record is awaited first, then its bytes, which come by the refused download.
    QTRY_VERIFY_WITH_TIMEOUT(Desks::theFile(second), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(Desks::holdsTheBytes(second, fileName), 120000);
    auto* row = second.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
    QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), QStringLiteral("Synchronisé"), 60000);
    QVERIFY(!engine->nextTry());
    QVERIFY(watch.namedNextTry);
    QVERIFY(!watch.offline);
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    QVERIFY(Drive::holder(fileName, "FileRow"));
    // Raised after the checks above, as the first desk then expects this process to end with 0.
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("arrived")));
    second.quit();
}

} // namespace RefusedTransfers

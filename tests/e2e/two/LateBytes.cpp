#include "LateBytes.h"

#include "Desks.h"
#include "Drive.h"

#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "shell/AccountScope.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncCoding.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPayloads.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace LateBytes {

void onAddingDesk(FakeServer& server, FakeServer::Account& account, const QString& email)
{
    Desks::putCarWithJob(account, plate);
    Computer first;
    Desks::startSignedIn(first, server.baseUrl(), email);
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));

    // The account refuses contents for a while.
    const QByteArray bytes(42 * 1024, 'm');
    Desks::addFileTheAccountRefuses(first, server, fileName, bytes);
    if (QTest::currentTestFailed())
        return;
    const auto fileRecords = [&account] {
        return std::count_if(account.records.begin(), account.records.end(),
            [](const auto& entry) { return entry.second.kind == u"file"; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(fileRecords(), 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !server.requests("PUT", QStringLiteral("/api/app/files/") + Desks::theFile(first)->uuid()).isEmpty(), 60000);

    // The other desk pulls the record without its bytes.
    Desks::OtherDesk second;
    QVERIFY(second.start(role, server.baseUrl(), email));
    QVERIFY(second.process->state() != QProcess::NotRunning);

    // The bytes go up when the account takes them again; nothing new comes to pull.
    const qint64 head = account.revision;
    server.clearFaults();
    Desks::syncOnce(first);
    // A pass that the desk had begun by itself before the click may be the one that ends first: the click's own pass
    // carries the bytes.
    QTRY_COMPARE_WITH_TIMEOUT(account.fileBytes(Desks::theFile(first)->uuid()), bytes, 60000);
    QCOMPARE(account.revision, head);
    QVERIFY(second.raise(QStringLiteral("sent")));
    QVERIFY(second.waitFor(QStringLiteral("arrived")));
    QCOMPARE(Workshop::finished(*second.process), 0);
    first.quit();
}

void onAwaitingDesk()
{
    Computer second;
    auto* scope = Desks::startSignedInAsTold(second);
    QVERIFY(scope && scope->syncEngine());
    SyncEngine* engine = scope->syncEngine();
    auto* row = second.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
    QVERIFY(row);
    // Each moment the row said "Synchronisé" while the bytes were not here.
    int untrue = 0;
    const auto look = [&] {
        if (row->titleText() == QStringLiteral("Synchronisé") && !Desks::holdsTheBytes(second, fileName))
            ++untrue;
    };
    QObject watch;
    QObject::connect(engine, &SyncEngine::statusChanged, &watch, look);
    QObject::connect(engine, &SyncEngine::awaitedFilesChanged, &watch, look);
    QObject::connect(engine, &SyncEngine::lastSyncChanged, &watch, look);

    QTRY_VERIFY_WITH_TIMEOUT(Desks::theFile(second), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), SyncStatusRow::awaitedTitle, 60000);
    QCOMPARE(row->subtitleText(), SyncEngine::awaitedMessage({fileName}));
    QVERIFY(!Desks::holdsTheBytes(second, fileName));
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    QVERIFY(Drive::holder(fileName, "FileRow"));
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("ready")));

    QVERIFY(Desks::waitFor(Desks::handshake(), QStringLiteral("sent")));
    // Nobody asks: the checks of the head go on asking for the bytes.
    QTRY_VERIFY_WITH_TIMEOUT(Desks::holdsTheBytes(second, fileName), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), QStringLiteral("Synchronisé"), 60000);
    QCOMPARE(untrue, 0);
    QVERIFY(Drive::holder(fileName, "FileRow"));
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("arrived")));
    second.quit();
}

} // namespace LateBytes

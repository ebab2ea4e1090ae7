#include "AccountFixture.h"
#include "Await.h"
#include "TestStore.h"

#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "platform/Settings.h"
#include "sync/SyncCoding.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPayloads.h"
#include "sync/SyncState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Run with this variable set ("<desk folder>\n<account>\n<token>"), the test program is another copy of the
// application on that desk: it runs one synchronisation and ends, unless it is killed first.
constexpr const char* deskVariable = "MERVALON_TEST_SYNC_DESK";

QString libraryOf(const QString& desk)
{
    return desk + QStringLiteral("/library");
}

QString settingsOf(const QString& desk)
{
    return desk + QStringLiteral("/settings.ini");
}

// What the other copy says of its run, written before it ends: its exit status is not read, since the sanitizers
// may end a copy whose run went well with one of their own.
QString outcomeOf(const QString& desk)
{
    return desk + QStringLiteral("/outcome");
}

std::optional<QString> fixedToken(const QString& token)
{
    return token;
}

int syncDesk(const QString& desk)
{
    const QStringList parts = desk.split(u'\n');
    Settings settings(settingsOf(parts.at(0)));
    auto library = ModelContext::open(libraryOf(parts.at(0)), LibraryID::account(parts.at(1).toLongLong()));
    if (!library)
        return 2;
    QNetworkAccessManager network;
    const QString token = parts.at(2);
    SyncEngine engine(*library.value(), parts.at(1).toLongLong(), APIClient(&network, &settings), &settings,
        [token]() -> QCoro::Task<std::optional<QString>> { co_return fixedToken(token); });
    Await::done(engine.sync());
    const bool synced = engine.status() == SyncEngine::Status::idle();
    QSaveFile outcome(outcomeOf(parts.at(0)));
    if (!outcome.open(QIODevice::WriteOnly) || outcome.write(synced ? "synced" : "failed") < 0 || !outcome.commit())
        return 3;
    return synced ? 0 : 1;
}

} // namespace

class TestSyncKilledRuns : public QObject {
    Q_OBJECT

    AccountFixture m_fixture;
    qint64 m_account = 0;
    QString m_token;
    FakeServer::Account* m_server = nullptr;
    QTemporaryDir m_root;

    QString desk(const QString& name) const { return m_root.filePath(name); }

    // A desk of the account: its library and its settings pointing at the server.
    void makeDesk(const QString& folder)
    {
        QDir().mkpath(libraryOf(folder));
        Settings(settingsOf(folder)).setValue(APIClient::serverKey, m_fixture.server.baseUrl());
    }

    // Runs one synchronisation of the desk in this process.
    SyncEngine::Status syncHere(const QString& folder, const std::function<void(ModelContext&)>& before = {})
    {
        Settings settings(settingsOf(folder));
        const auto library = TestStore::open(libraryOf(folder));
        if (before)
            before(*library);
        SyncEngine engine(*library, m_account, m_fixture.api(), &settings,
            [this]() -> QCoro::Task<std::optional<QString>> { co_return fixedToken(m_token); });
        Await::done(engine.sync());
        return engine.status();
    }

    QStringList clientsOf(const QString& folder)
    {
        auto context = TestStore::open(libraryOf(folder));
        QStringList uuids;
        for (const auto& client : context->fetch<Client>())
            uuids.append(client->uuid());
        return uuids;
    }

    // Another copy of the program syncs the desk; it is killed once the server holds its request number killAt of
    // the method (0: it runs to its end).
    void syncElsewhere(const QString& folder, const QByteArray& method, int killAt)
    {
        m_fixture.server.clearFaults();
        QFile::remove(outcomeOf(folder));
        if (killAt > 0)
            m_fixture.server.injectAt(method, QStringLiteral("/api/app/sync"), killAt, FakeServer::Fault::hold());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QString::fromLatin1(deskVariable), QStringList{folder, QString::number(m_account), m_token}.join(u'\n'));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        if (killAt > 0) {
            QTRY_COMPARE_WITH_TIMEOUT(m_fixture.server.heldCount(), 1, 120000);
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());
            m_fixture.server.releaseHeld();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 120000);
            QFile outcome(outcomeOf(folder));
            QVERIFY(outcome.open(QIODevice::ReadOnly));
            QCOMPARE(outcome.readAll(), QByteArray("synced"));
        }
        m_fixture.server.clearFaults();
    }

    // A lagging desk sends the version of each record it had before they were deleted.
    void sendOlderVersions(const QMap<QString, QJsonObject>& versions)
    {
        for (auto it = versions.cbegin(); it != versions.cend(); ++it)
            m_server->putRecord(QStringLiteral("client"), it.key(), it.value());
    }

    QMap<QString, QJsonObject> serverClients(int count)
    {
        QMap<QString, QJsonObject> versions;
        for (int i = 0; i < count; ++i) {
            Client client;
            client.setLastName(QStringLiteral("Client %1").arg(i));
            const QJsonObject payload
                = QJsonDocument::fromJson(*SyncCoding::encode(SyncPayloads::payload(client))).object();
            versions.insert(client.uuid(), payload);
            m_server->putRecord(QStringLiteral("client"), client.uuid(), payload);
        }
        return versions;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_token = m_fixture.signedInAccount(&m_account);
        m_server = m_fixture.server.account(m_account);
    }

    void init()
    {
        m_server->records.clear();
        m_server->byRevision.clear();
    }

    void aKilledPullForgetsNoDeletionItPassed_data()
    {
        QTest::addColumn<int>("killAt");
        // The program is killed while it waits for page killAt, every page before it saved; 0: it ends.
        for (int page = 1; page <= 5; ++page)
            QTest::addRow("waiting for page %d", page) << page;
        QTest::addRow("after its last page") << 0;
    }

    void aKilledPullForgetsNoDeletionItPassed()
    {
        QFETCH(int, killAt);
        constexpr int perPage = 4;
        constexpr int pages = 5;
        m_fixture.server.setPullPageSize(perPage);
        const QString folder = desk(QStringLiteral("pull-%1").arg(killAt));
        makeDesk(folder);
        const QMap<QString, QJsonObject> versions = serverClients(perPage * pages);
        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        QCOMPARE(clientsOf(folder).size(), perPage * pages);

        // Another desk deletes them all: five pages of deletions.
        for (auto it = versions.cbegin(); it != versions.cend(); ++it)
            m_server->putRecord(QStringLiteral("client"), it.key(), {}, true);
        syncElsewhere(folder, "GET", killAt);
        // Every page before the one it waited for was applied: those clients are gone.
        const QStringList kept = clientsOf(folder);
        QCOMPARE(kept.size(), killAt > 0 ? perPage * (pages - killAt + 1) : 0);
        sendOlderVersions(versions);

        // The second run sends the deletions the first one made again.
        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        // Those whose deletion never reached this desk are the lagging desk's versions now; no other comes back.
        QStringList after = clientsOf(folder);
        after.sort();
        QStringList before = kept;
        before.sort();
        QCOMPARE(after, before);
        for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
            const bool gone = !kept.contains(it.key());
            QCOMPARE(m_server->record(QStringLiteral("client"), it.key())->deleted, gone);
        }
    }

    void aKilledPullKeepsItsCursorWithItsRecords_data()
    {
        QTest::addColumn<int>("killAt");
        // The program is killed while it waits for page killAt, every page before it saved.
        for (int page : {1, 3})
            QTest::addRow("waiting for page %d", page) << page;
    }

    // The cursor is saved with the page it covers: whenever the program is killed, the library holds exactly the
    // records its cursor has passed, and the next run brings the rest.
    void aKilledPullKeepsItsCursorWithItsRecords()
    {
        QFETCH(int, killAt);
        constexpr int perPage = 4;
        constexpr int pages = 4;
        m_fixture.server.setPullPageSize(perPage);
        const QString folder = desk(QStringLiteral("cursor-%1").arg(killAt));
        makeDesk(folder);
        const QStringList all = serverClients(perPage * pages).keys();
        syncElsewhere(folder, "GET", killAt);

        qint64 cursor = 0;
        {
            auto context = TestStore::open(libraryOf(folder));
            cursor = SyncProgress(context.get()).cursor().value_or(0);
        }
        QStringList passed;
        for (const QString& uuid : all) {
            if (m_server->record(QStringLiteral("client"), uuid)->revision <= cursor)
                passed.append(uuid);
        }
        QStringList held = clientsOf(folder);
        held.sort();
        QCOMPARE(held, passed);
        QCOMPARE(held.size(), perPage * (killAt - 1));

        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        held = clientsOf(folder);
        held.sort();
        QCOMPARE(held, all);
    }

    void aKilledPushForgetsNoAcceptedTombstone_data()
    {
        QTest::addColumn<int>("killAt");
        // Tombstones go in batches of 200: killed while the server holds batch killAt, the ones before accepted.
        QTest::addRow("waiting for batch 2") << 2;
        QTest::addRow("waiting for batch 3") << 3;
        QTest::addRow("after its last batch") << 0;
    }

    void aKilledPushForgetsNoAcceptedTombstone()
    {
        QFETCH(int, killAt);
        const int count = int(SyncEngine::batchSize) * 2 + 10;
        const QString folder = desk(QStringLiteral("push-%1").arg(killAt));
        makeDesk(folder);
        const QMap<QString, QJsonObject> versions = serverClients(count);
        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        {
            // Deleted here, as the screens do: a tombstone for each.
            auto context = TestStore::open(libraryOf(folder));
            for (const auto& client : context->fetch<Client>()) {
                context->insert(std::make_shared<PendingDeletion>(QStringLiteral("client"), client->uuid()));
                context->remove(client);
            }
            QVERIFY(context->save());
        }
        syncElsewhere(folder, "POST", killAt);
        sendOlderVersions(versions);

        // The second run sends the deletions the first one made again.
        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        QCOMPARE(syncHere(folder), SyncEngine::Status::idle());
        QCOMPARE(clientsOf(folder), QStringList());
        for (auto it = versions.cbegin(); it != versions.cend(); ++it)
            QVERIFY2(m_server->record(QStringLiteral("client"), it.key())->deleted, qPrintable(it.key()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString desk = qEnvironmentVariable(deskVariable);
    if (!desk.isEmpty())
        return syncDesk(desk);
    TestSyncKilledRuns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SyncKilledRuns.moc"

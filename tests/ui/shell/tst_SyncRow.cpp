#include "ShellHarness.h"

#include "model/Client.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"
#include "queries/ClientList.h"
#include "shell/AccountScope.h"
#include "shell/Sidebar.h"
#include "shell/SidebarFooter.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncCoding.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPayloads.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>

namespace {

// A signed-in scope whose timers wait for the test.
struct SignedIn {
    ShellHarness shell;
    FakeServer::Account& server = shell.h.addAccount();
    std::unique_ptr<AccountScope> scope;

    SignedIn()
    {
        shell.h.keepSession(server);
        ProUser user;
        user.id = server.id;
        user.email = server.email;
        user.company = QStringLiteral("Garage Durand");
        // A run tried again after a refusal, and a check of the head, come only when a test asks: here they wait hours.
        AppServices environment = shell.environment();
        environment.syncTimeScale = 1000;
        scope = std::make_unique<AccountScope>(environment, user);
        scope->resize(1200, 800);
        scope->show();
    }
    ~SignedIn() { scope.reset(); }

    SyncEngine& engine() const { return *scope->syncEngine(); }
    // A check of the head, as the engine makes them by itself.
    void check() const { Await::done(engine().checkRemote()); }
    SyncStatusRow* row() const { return scope->contentView()->footer()->syncRow(); }
    int pulls() const { return shell.h.requestCount("GET", QStringLiteral("/api/app/sync")); }
};

template <class T> QJsonObject payloadOf(const T& record)
{
    return QJsonDocument::fromJson(*SyncCoding::encode(SyncPayloads::payload(record))).object();
}

// A client's car and one of its files on the account, without the file's bytes; the file's uuid.
QString putFileWithoutBytes(FakeServer::Account& account, const QString& name, const QByteArray& bytes)
{
    Client client;
    client.setLastName(QStringLiteral("Lambert"));
    Vehicle car;
    car.setPlate(QStringLiteral("1-ABC-123"));
    TuneFile file(FileKind::original, name, QString(), bytes.size(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    const QString clientUuid = UuidText::make(), carUuid = UuidText::make(), fileUuid = UuidText::make();
    QJsonObject filePayload = payloadOf(file);
    filePayload.insert(QStringLiteral("parentKind"), QStringLiteral("vehicle"));
    account.putRecord(QStringLiteral("client"), clientUuid, payloadOf(client));
    account.putRecord(QStringLiteral("vehicle"), carUuid, payloadOf(car), false, clientUuid);
    account.putRecord(QStringLiteral("file"), fileUuid, filePayload, false, carUuid);
    return fileUuid;
}

} // namespace

class TestSyncRow : public QObject {
    Q_OBJECT

private slots:
    void signedInScopeSyncs();
    void headCheckFeedsTheBadge();
    void savesScheduleOneRun();
    void rowFollowsTheStatus();
    void rowSaysWhatWaits();
    void headCheckSendsWhatWaitedOffline();
    void rowNamesAFileNotOnTheServerYet();
    void localModeHasNoEngine();
    void rowGoesWithTheEngine();
    void oneAnswerEndsOffline_data();
    void oneAnswerEndsOffline();
};

void TestSyncRow::signedInScopeSyncs()
{
    SignedIn s;
    QVERIFY(s.scope->syncEngine());
    QVERIFY(s.row());
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    QTRY_VERIFY(s.engine().lastSync());
    QCOMPARE(s.pulls(), 1);
    QCOMPARE(s.row()->titleText(), QStringLiteral("Synchronisé"));
    QCOMPARE(s.row()->subtitleText(),
        QStringLiteral("Dernière : ") + s.engine().lastSync()->toLocalTime().toString(QStringLiteral("HH:mm")));
    QVERIFY(s.row()->isEnabled());
    QCOMPARE(s.row()->toolTip(), QStringLiteral("Synchroniser maintenant avec votre espace pro"));

    // The settings record the screens made on the way went up with the first run or goes with the next.
    auto client = std::make_shared<Client>();
    client->setLastName(QStringLiteral("Dupont"));
    s.scope->context()->insert(client);
    QTest::mouseClick(s.row(), Qt::LeftButton);
    QTRY_VERIFY(s.server.record(QStringLiteral("client"), client->uuid()));
}

void TestSyncRow::headCheckFeedsTheBadge()
{
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    s.server.intakeRequests = {QJsonObject{{QStringLiteral("id"), 1}}, QJsonObject{{QStringLiteral("id"), 2}}};
    s.check();
    QTRY_COMPARE(s.engine().pendingRequests(), 2);
    const Sidebar* sidebar = s.scope->contentView()->sidebar();
    QVERIFY(sidebar->list()->item(int(AppSection::clients))->text().endsWith(QStringLiteral("2")));
    // The client list, shown now or later, announces the same forms.
    s.scope->contentView()->setSection(AppSection::clients);
    const auto* notice = s.scope->contentView()->findChild<QAbstractButton*>(QStringLiteral("intakeNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisibleTo(s.scope->contentView()));
    QCOMPARE(notice->text(), ClientList::intakeNotice(2));
    s.server.intakeRequests.clear();
    s.check();
    QTRY_COMPARE(s.engine().pendingRequests(), 0);
    QCOMPARE(sidebar->list()->item(int(AppSection::clients))->text(), sectionTitle(AppSection::clients));
    QVERIFY(!notice->isVisibleTo(s.scope->contentView()));
}

void TestSyncRow::savesScheduleOneRun()
{
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    QTRY_COMPARE(s.pulls(), 1);
    s.engine().setDebounceDelay(std::chrono::milliseconds(100));
    QSignalSpy runs(&s.engine(), &SyncEngine::runFinished);
    for (int i = 0; i < 3; ++i) {
        auto client = std::make_shared<Client>();
        s.scope->context()->insert(client);
        QVERIFY(s.scope->context()->save());
        QTest::qWait(30);
    }
    QTRY_COMPARE(runs.count(), 1);
    QTest::qWait(250);
    QCOMPARE(runs.count(), 1);
    QCOMPARE(s.pulls(), 2);
}

void TestSyncRow::rowFollowsTheStatus()
{
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    // While a run waits for the server the row says so, and stays where the keyboard can keep it.
    s.shell.h.f.server.inject("GET", QStringLiteral("/api/app/sync"), FakeServer::Fault::hold());
    s.engine().sync();
    QTRY_COMPARE(s.shell.h.f.server.heldCount(), 1);
    QCOMPARE(s.row()->titleText(), QStringLiteral("Synchronisation…"));
    QVERIFY(s.row()->isSyncing());
    QVERIFY(s.row()->isEnabled());
    s.shell.h.f.server.releaseHeld();
    QTRY_VERIFY(!s.row()->isSyncing());

    // Every pull is cut while the row is read: the network layer sends a cut request again by itself, a varying
    // number of times.
    s.shell.h.f.server.inject("GET", QStringLiteral("/api/app/sync"), FakeServer::Fault::drop(), -1);
    s.engine().sync();
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Hors ligne"));
    QCOMPARE(s.row()->subtitleText(), QStringLiteral("Reprise automatique à la reconnexion"));
    s.shell.h.f.server.clearFaults();

    s.shell.h.f.server.inject("GET", QStringLiteral("/api/app/sync"),
        FakeServer::Fault::status(500, R"({"error":"Maintenance <b>en cours</b>."})"));
    s.engine().sync();
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Synchronisation impossible"));
    // A server error passes by itself: the row says when the run is tried again.
    QVERIFY(s.engine().nextTry());
    const QString nextTry = s.engine().nextTry()->toLocalTime().toString(QStringLiteral("HH:mm"));
    QCOMPARE(s.row()->subtitleText(),
        QStringLiteral("Maintenance <b>en cours</b>. Nouvel essai automatique à ") + nextTry + u'.');
    QCOMPARE(s.row()->findChild<QLabel*>(QStringLiteral("syncSubtitle"))->textFormat(), Qt::PlainText);

    // A server that takes the connection and does not answer in time is slow, not offline.
    s.shell.h.f.server.inject("GET", QStringLiteral("/api/app/sync"), FakeServer::Fault::hold());
    s.engine().setTimeScale(0.02);
    s.engine().sync();
    QTRY_COMPARE(s.row()->titleText(), SyncStatusRow::slowTitle);
    s.engine().setTimeScale(1);
    QCOMPARE(s.row()->subtitleText(),
        QStringLiteral("Le serveur tarde à répondre. Nouvel essai automatique à ")
            + s.engine().nextTry()->toLocalTime().toString(QStringLiteral("HH:mm")) + u'.');
    QVERIFY(s.row()->isEnabled());
}

// "Synchronisé" only while the account has everything made here; a change not yet sent is said as such.
void TestSyncRow::rowSaysWhatWaits()
{
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Synchronisé"));
    const QString last
        = QStringLiteral("Dernière : ") + s.engine().lastSync()->toLocalTime().toString(QStringLiteral("HH:mm"));
    s.engine().setDebounceDelay(std::chrono::milliseconds(100));
    auto client = std::make_shared<Client>();
    client->setLastName(QStringLiteral("Dupont"));
    s.scope->context()->insert(client);
    QCOMPARE(s.row()->titleText(), SyncStatusRow::waitingTitle);
    QCOMPARE(s.row()->subtitleText(), last);
    QVERIFY(s.row()->isEnabled());

    QVERIFY(s.scope->context()->save());
    QTRY_VERIFY(s.server.record(QStringLiteral("client"), client->uuid()));
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Synchronisé"));
}

// The server stops answering while a client is made, then comes back with nothing new of its own: the next head
// check sends the client, with no click and no save.
void TestSyncRow::headCheckSendsWhatWaitedOffline()
{
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    s.engine().setDebounceDelay(std::chrono::milliseconds(50));
    FakeServer& server = s.shell.h.f.server;
    server.injectEverywhere(FakeServer::Fault::drop());
    auto client = std::make_shared<Client>();
    client->setLastName(QStringLiteral("Dupont"));
    s.scope->context()->insert(client);
    QVERIFY(s.scope->context()->save());
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::offline());
    QCOMPARE(s.row()->titleText(), QStringLiteral("Hors ligne"));

    server.clearFaults();
    s.check();
    QTRY_VERIFY(s.server.record(QStringLiteral("client"), client->uuid()));
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Synchronisé"));
    QVERIFY(!s.engine().hasUnsent());
}

// Another desk sent a file's record, not its bytes yet: the row names the file instead of saying "Synchronisé" until
// the bytes reach the account, which the next check of the head finds out, though they move no cursor.
void TestSyncRow::rowNamesAFileNotOnTheServerYet()
{
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    const QByteArray bytes(3000, 'm');
    const QString uuid = putFileWithoutBytes(s.server, QStringLiteral("map.bin"), bytes);
    s.row()->click();
    QTRY_COMPARE(s.row()->titleText(), SyncStatusRow::awaitedTitle);
    QCOMPARE(s.row()->subtitleText(), SyncEngine::awaitedMessage({QStringLiteral("map.bin")}));
    QVERIFY(s.row()->isEnabled());

    s.server.files.insert(uuid, bytes);
    s.check();
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Synchronisé"));
    const auto files = s.scope->context()->fetch<TuneFile>();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFileInfo::exists(*FileStore::locate(*files.first())));
}

void TestSyncRow::localModeHasNoEngine()
{
    ShellHarness shell;
    AccountScope scope(shell.environment(), std::nullopt);
    scope.show();
    QVERIFY(scope.contentView());
    QVERIFY(!scope.syncEngine());
    QVERIFY(!scope.contentView()->footer()->syncRow());
    QTest::qWait(50);
    QVERIFY(shell.h.f.server.requests().isEmpty());
}

// The engine ends with its scope (sign-out, another account, the local mode) while a footer may still show: a click
// or a signal that reaches the row afterwards must find no engine.
void TestSyncRow::rowGoesWithTheEngine()
{
    ShellHarness shell;
    FakeServer::Account& account = shell.h.addAccount();
    SidebarFooter footer(shell.environment(), shell.context, {});
    footer.show();
    auto engine = std::make_unique<SyncEngine>(
        *shell.library, account.id, shell.h.f.api(), &shell.h.f.settings, SyncEngine::secretToken(&shell.h.f.secrets));
    footer.setSyncEngine(engine.get());
    QPointer<SyncStatusRow> row = footer.syncRow();
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible());

    engine.reset();
    // Before the row is gone, a click does nothing.
    if (row) {
        row->click();
        emit row->clicked();
        QVERIFY(!row->isVisible());
    }
    QTRY_VERIFY(!row);
    QVERIFY(!footer.syncRow());
    QVERIFY(shell.h.f.server.requests().isEmpty());

    // Another engine, then none: the footer follows without touching the row that went.
    SyncEngine next(
        *shell.library, account.id, shell.h.f.api(), &shell.h.f.settings, SyncEngine::secretToken(&shell.h.f.secrets));
    footer.setSyncEngine(&next);
    QVERIFY(footer.syncRow());
    footer.setSyncEngine(nullptr);
    QVERIFY(!footer.syncRow());
}

void TestSyncRow::oneAnswerEndsOffline_data()
{
    QTest::addColumn<bool>("byRun");
    QTest::newRow("a check of the head") << false;
    QTest::newRow("a run asked for on the row") << true;
}

// A session opened while the server was gone says "Hors ligne" on its account row; the first answer of the server to
// the synchronisation ends it, so that the two rows never contradict each other.
void TestSyncRow::oneAnswerEndsOffline()
{
    QFETCH(bool, byRun);
    SignedIn s;
    QTRY_COMPARE(s.engine().status(), SyncEngine::Status::idle());
    FakeServer& server = s.shell.h.f.server;
    server.injectEverywhere(FakeServer::Fault::drop());
    Await::done(s.shell.h.auth.restore());
    QVERIFY(s.shell.h.auth.offline());
    // The account row is made again at each change: the one shown is the last made.
    const auto accountLine = [&s] {
        const QList<QLabel*> lines
            = s.scope->contentView()->footer()->findChildren<QLabel*>(QStringLiteral("accountSubtitle"));
        return lines.isEmpty() ? QString() : lines.constLast()->text();
    };
    QTRY_COMPARE(accountLine(), QStringLiteral("Hors ligne"));

    server.clearFaults();
    if (byRun) {
        s.row()->click();
    } else {
        s.check();
    }
    QTRY_VERIFY(!s.shell.h.auth.offline());
    QTRY_COMPARE(accountLine(), QStringLiteral("Émile Durand"));
    QTRY_COMPARE(s.row()->titleText(), QStringLiteral("Synchronisé"));
}

QTEST_MAIN(TestSyncRow)
#include "tst_SyncRow.moc"

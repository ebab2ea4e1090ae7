/*
 * Puts an older copy of a library back under a desk and checks that the next start fetches what
 * the copy lacks. The restoring desk runs in the test process and takes its backup while the
 * account holds one client; a second process then adds two more, which the first desk also
 * receives before it closes. Its folder is then replaced by the backup and a new Computer signs
 * in. The desk's store and the server's records are counted separately, so a wait on one side says
 * nothing of the other.
 */
#include "PutBack.h"

#include "Desks.h"
#include "Drive.h"

#include "model/Client.h"
#include "model/ModelContext.h"
#include "platform/UuidText.h"
#include "shell/AccountScope.h"
#include "sync/SyncEngine.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace PutBack {

namespace {

// The list of names expected in onRestoringDesk repeats these two and must change with them.
const QStringList added{QStringLiteral("Deux"), QStringLiteral("Trois")};

// Sorted so that the comparisons do not hang on the order of the fetch. Duplicates are kept, so a
// client received twice fails the comparison.
QStringList clientNames(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    QStringList names;
    if (!scope || !scope->context())
        return names;
    for (const auto& client : scope->context()->fetch<Client>())
        names.append(client->lastName());
    names.sort();
    return names;
}

int clientsOnTheAccount(const FakeServer::Account& account)
{
    // Deleted records stay in the map with their flag set, so they are left out. The cast lets the
    // count be compared with a plain int.
    return int(std::count_if(account.records.begin(), account.records.end(),
        [](const auto& entry) { return entry.second.kind == u"client" && !entry.second.deleted; }));
}

// What a user does by hand: the library's folder emptied, and the backup's content copied into it.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // A folder comes before its contents, so its target exists when its files are copied. Hidden
    // entries are asked for too, as they are part of the library.
    for (QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        // The path below the source is kept: with from "/b" and to "/l", "/b/x/y" goes to
        // "/l/x/y".
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(entry.filePath()));
        // QFile::copy does not overwrite, so a file already in the target makes the copy fail; the
        // caller removes the folder first.
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

void onRestoringDesk(FakeServer& server, FakeServer::Account& account)
{
    Client first;
    first.setLastName(QStringLiteral("Un"));
    account.putRecord(QStringLiteral("client"), UuidText::make(), Desks::payloadOf(first));
    // In the sorted order clientNames gives.
    const QStringList all{QStringLiteral("Deux"), QStringLiteral("Trois"), QStringLiteral("Un")};

    // These outlive the first desk, whose block ends before its folder is replaced.
    QString folder;
    QTemporaryDir backups;
    QString backup;
    {
        Computer desk;
        auto* scope = Desks::startSignedIn(desk, server.baseUrl(), email);
        QVERIFY(scope && scope->context());
        folder = scope->context()->folder();
        // The backup must hold this client, so it is taken only after the first pull.
        QTRY_COMPARE_WITH_TIMEOUT(clientNames(desk), QStringList{QStringLiteral("Un")}, 60000);

        // The full backup, from the sidebar.
        desk.panels.answerOpen({backups.path()});
        QVERIFY(Drive::click(QStringLiteral("Sauvegarde complète")));
        // The program reveals the backup once; waiting for that gives both the moment and the
        // path.
        QTRY_COMPARE_WITH_TIMEOUT(desk.workspace.revealed.size(), 1, 60000);
        backup = desk.workspace.revealed.first();

        // The other desk makes two clients; this one receives them.
        Desks::OtherDesk other;
        QVERIFY(other.start(role, server.baseUrl(), email));
        // The other desk may close only when its two clients have joined the first on the account,
        // which makes 3.
        QTRY_COMPARE_WITH_TIMEOUT(clientsOnTheAccount(account), 3, 120000);
        QVERIFY(other.raise(QStringLiteral("sent")));
        QCOMPARE(Workshop::finished(*other.process), 0);
        Desks::syncOnce(desk);
        // This desk has had all three, so what it lacks later is lost through the older copy
        // alone.
        QCOMPARE(clientNames(desk), all);
        desk.quit();
    }

    // The library is put back from the backup.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(copyFolder(backup, folder));

    Computer desk;
    // The restored library may carry the time of an earlier run, so only a run that ended after
    // this moment counts.
    const QDateTime restarted = QDateTime::currentDateTime();
    auto* scope = Desks::startSignedIn(desk, server.baseUrl(), email);
    QVERIFY(scope && scope->syncEngine());
    SyncEngine* engine = scope->syncEngine();
    // The run the window starts with brings what the backup lacks.
    QTRY_VERIFY_WITH_TIMEOUT(engine->lastSync() && *engine->lastSync() >= restarted && !engine->isRunning(), 60000);
    QCOMPARE(engine->status(), SyncEngine::Status::idle());
    QCOMPARE(clientNames(desk), all);
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    for (const QString& name : all)
        QVERIFY(Drive::viewShowing(name));
    desk.quit();
}

void onAddingDesk()
{
    Computer other;
    auto* scope = Desks::startSignedInAsTold(other);
    QVERIFY(scope && scope->syncEngine());
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    for (const QString& name : added) {
        QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
        Drive::fillSheet({{QStringLiteral("Nom"), name}});
        if (QTest::currentTestFailed())
            return;
    }
    // The account holds them once this desk's engine has run after the saves.
    QVERIFY(Desks::raise(Desks::handshake(), QStringLiteral("ready")));
    // Keeps the window open while its engine sends; the flag comes once the server holds the
    // records.
    QVERIFY(Desks::waitFor(Desks::handshake(), QStringLiteral("sent")));
    other.quit();
}

} // namespace PutBack

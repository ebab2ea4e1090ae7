#include "Desks.h"
#include "Drive.h"
#include "FakeServer.h"
#include "IssuedInvoice.h"
#include "LateBytes.h"
#include "PutBack.h"
#include "RefusedTransfers.h"
#include "SlowServer.h"
#include "Workshop.h"

#include "account/APIClient.h"
#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "kit/FieldNote.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/Vehicle.h"
#include "shell/AccountScope.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncEngine.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>

using namespace Desks;

namespace {

const QString email = QStringLiteral("atelier@example.be");
const QString clientFirstName = QStringLiteral("Nadia");
const QString clientLastName = QStringLiteral("Peeters");
const QString plate = QStringLiteral("1-SYN-001");
const QString fileName = QStringLiteral("peeters-origine.bin");
const char* const digestVariable = "MERVALON_E2E_DIGEST";
const QString laterFirstName = QStringLiteral("Jeanne");
const QString laterLastName = QStringLiteral("Dubois");
const QString secondRole = QStringLiteral("second computer");
const QString outageRole = QStringLiteral("desk after the outage");
const QString outageEmail = QStringLiteral("garage@example.be");
const QString outageFirstName = QStringLiteral("Lucas");
const QString outageLastName = QStringLiteral("Janssens");
const QString outagePlate = QStringLiteral("1-OFF-042");
const QString searchEmail = QStringLiteral("bureau@example.be");
const QString unreadableEmail = QStringLiteral("depot@example.be");
const QString offlineEmail = QStringLiteral("relais@example.be");
const QString deletionEmail = QStringLiteral("carrosserie@example.be");
const QString deletionRole = QStringLiteral("desk typing in a deleted job");
const QString deletionPlate = QStringLiteral("1-DEL-007");
const QString typedInDeleted = QStringLiteral("Turbo démonté, joint à commander");
// The accounts of the scenes above, in their order, then those of the scenes below: each scene's library is new.
const QStringList accountsInOrder{email, outageEmail, unreadableEmail, offlineEmail, searchEmail, deletionEmail,
    QStringLiteral("facturation@example.be"), QStringLiteral("compta@example.be"),
    QStringLiteral("fichiers@example.be")};
const QStringList retryAccounts{QStringLiteral("reprise@example.be"), QStringLiteral("reprises@example.be")};
const QString slowAccount = QStringLiteral("lenteur@example.be");

// Both desks write the notes of the same job within a second: the second computer first, the first one right after,
// so that the account keeps the first computer's text, the last pushed.
const QString secondNotes = QStringLiteral("Vanne EGR nettoyée");
const QString firstNotes = QStringLiteral("Injecteurs contrôlés, codage OK");
const QString addedOnSecond = QStringLiteral(" (vu)");

// The first desk writes its notes once the account holds the second desk's, and leaves the box; what the second desk
// adds afterwards comes back to its screen as to its store.
void writeTheNotesOnTheFirst(const Computer& first, const FakeServer::Account& account, const QString& handshake)
{
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    QPlainTextEdit* notes = jobNotes(first);
    const std::shared_ptr<Job> job = theJob(first);
    QVERIFY(notes && job);
    const auto notesOnServer = [&] {
        const FakeServer::StoredRecord* record = account.record(QStringLiteral("job"), job->uuid());
        return record ? record->payload.value(QStringLiteral("notes")).toString() : QString();
    };
    QVERIFY(waitFor(handshake, QStringLiteral("second typed")));
    QTRY_COMPARE_WITH_TIMEOUT(notesOnServer(), secondNotes, 60000);
    QVERIFY(Drive::type(notes, firstNotes));
    QVERIFY(Drive::click(Drive::field(QStringLiteral("PRIX"))));
    QTRY_COMPARE_WITH_TIMEOUT(notesOnServer(), firstNotes, 60000);

    QTRY_COMPARE_WITH_TIMEOUT(job->notes(), firstNotes + addedOnSecond, 120000);
    QTRY_COMPARE(notes->toPlainText(), job->notes());
    // Its text was kept: nothing says otherwise.
    QVERIFY(!Drive::isShown(FieldNote::lostEditText));
    QVERIFY(raise(handshake, QStringLiteral("first saw")));
}

// The second desk writes its notes and stays in the box while the first desk's text arrives: the box keeps what the
// user typed, the next keystroke adds only itself to the stored text, and leaving the box shows what the store holds.
void writeTheNotesOnTheSecond(const Computer& second, const QString& handshake)
{
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    QPlainTextEdit* notes = jobNotes(second);
    const std::shared_ptr<Job> job = theJob(second);
    QVERIFY(notes && job);
    QVERIFY(Drive::type(notes, secondNotes));
    QVERIFY(raise(handshake, QStringLiteral("second typed")));

    QTRY_COMPARE_WITH_TIMEOUT(job->notes(), firstNotes, 120000);
    QCOMPARE(notes->toPlainText(), secondNotes);
    // The box says that the user's text was not kept, and says it still once he has left it.
    QVERIFY(Drive::find<QLabel>(FieldNote::lostEditText));
    QTest::keyClicks(notes, addedOnSecond);
    QCOMPARE(job->notes(), firstNotes + addedOnSecond);
    QVERIFY(Drive::click(Drive::field(QStringLiteral("PRIX"))));
    QCOMPARE(notes->toPlainText(), job->notes());
    QVERIFY(Drive::isShown(FieldNote::lostEditText));
    QVERIFY(waitFor(handshake, QStringLiteral("first saw")));
    QCOMPARE(notes->toPlainText(), job->notes());
}

} // namespace

// The first computer of the workshop, signed in to the account, and the account server both computers share.
class TwoComputers : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;

    // A new account server with the accounts of the addresses in this order; the last one is returned.
    FakeServer::Account& serveAccounts(const QStringList& addresses)
    {
        m_server = std::make_unique<FakeServer>();
        FakeServer::Account* last = nullptr;
        for (const QString& address : addresses)
            last = &m_server->addAccount(address, password);
        return *last;
    }

private slots:
    void aRecordAndAFileReachTheOtherComputer()
    {
        serveAccounts({email});
        FakeServer& server = *m_server;
        Computer first;
        startSignedIn(first, server.baseUrl(), email);
        QCOMPARE(first.auth().phase(), AuthStore::Phase::signedIn);

        addClientWithVehicle(clientFirstName, clientLastName,
            {{QStringLiteral("Marque"), QStringLiteral("Audi")}, {QStringLiteral("Modèle"), QStringLiteral("A4")},
                {QStringLiteral("Plaque"), plate}});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));

        // An ECU read larger than the bodies the network manager sends itself: it goes up on a connection of its own.
        QByteArray bytes(APIClient::ownConnectionAbove + 512 * 1024, Qt::Uninitialized);
        QRandomGenerator(35).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile read(Workshop::desk() + u'/' + fileName);
        QVERIFY(read.open(QIODevice::WriteOnly));
        read.write(bytes);
        read.close();
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        first.panels.answerOpen({read.fileName()});
        QVERIFY(Drive::click(QStringLiteral("Ajouter")));
        QVERIFY(Drive::holder(fileName, "FileRow"));

        // The account holds the client and the file's bytes once the synchronisation has run.
        FakeServer::Account* account = server.accountByEmail(email);
        QVERIFY(account);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QByteArray& stored : std::as_const(account->files)) {
                    if (stored == bytes)
                        return true;
                }
                return false;
            }(),
            60000);

        // The second computer starts in a home of its own and receives what the first made.
        OtherDesk second;
        second.environment.insert(QString::fromLatin1(digestVariable), digest);
        QVERIFY(second.start(secondRole, server.baseUrl()));

        // While both are open, a client made on the first appears on the second without anyone asking.
        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
        Drive::fillSheet({{QStringLiteral("Prénom"), laterFirstName}, {QStringLiteral("Nom"), laterLastName}});

        writeTheNotesOnTheFirst(first, *account, second.handshake.path());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Workshop::finished(*second.process), 0);

        // Signing out ends the account's engine while the window that showed its state stays: nothing may still
        // reach it.
        QVERIFY(Drive::clickAndPick(
            QStringLiteral("Compte, personnalisation, déconnexion"), QStringLiteral("Se déconnecter")));
        QTRY_COMPARE(first.auth().phase(), AuthStore::Phase::signedOut);
        QVERIFY(Drive::field(QStringLiteral("E-mail")));
        first.quit();
    }

    // The account's server stops answering for longer than the wait between two checks of it while the first
    // computer works, then answers again with nothing new of its own: the work goes up without anyone asking, the
    // other computer receives it, and the first one's status never said "Synchronisé" while any of it waited here.
    void workDoneDuringAnOutageGoesUpByItself()
    {
        // Another account than the scene before, whose library stays in this home.
        serveAccounts({email, outageEmail});
        FakeServer& server = *m_server;
        Computer first;
        auto* scope = startSignedIn(first, server.baseUrl(), outageEmail);
        QVERIFY(scope && scope->syncEngine());
        SyncEngine* engine = scope->syncEngine();
        ModelContext* context = scope->context();
        QTRY_VERIFY_WITH_TIMEOUT(engine->lastSync().has_value(), 60000);

        OtherDesk second;
        QVERIFY(second.start(outageRole, server.baseUrl()));

        // Every state the row shows from now on, and each moment it said "Synchronisé" while work waited here. The
        // row follows the engine and the engine the store before these are told.
        auto* row = first.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
        QVERIFY(row);
        QStringList shown{row->titleText()};
        QStringList untrue;
        const auto look = [&] {
            if (shown.constLast() != row->titleText())
                shown.append(row->titleText());
            const QStringList waiting = engine->unsentChanges();
            if (row->titleText() == QStringLiteral("Synchronisé")
                && (!waiting.isEmpty() || context->fetchCount<PendingDeletion>() > 0))
                untrue.append(waiting.join(u' '));
        };
        QObject watch;
        QObject::connect(engine, &SyncEngine::statusChanged, &watch, look);
        QObject::connect(engine, &SyncEngine::unsentChanged, &watch, look);
        QObject::connect(engine, &SyncEngine::lastSyncChanged, &watch, look);
        QObject::connect(context, &ModelContext::recordInserted, &watch, look);
        QObject::connect(context, &ModelContext::recordChanged, &watch, look);

        server.injectEverywhere(FakeServer::Fault::drop());
        QElapsedTimer outage;
        outage.start();
        const qsizetype before = server.requests().size();
        addClientWithVehicle(outageFirstName, outageLastName,
            {{QStringLiteral("Marque"), QStringLiteral("Volvo")}, {QStringLiteral("Modèle"), QStringLiteral("V60")},
                {QStringLiteral("Plaque"), outagePlate}});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Drive::click(QStringLiteral("Nouveau devis")));
        QVERIFY(Drive::click(QStringLiteral("Fermer"), Drive::dialog()));
        QVERIFY(Drive::find(QStringLiteral("Devis — brouillon")));
        QTRY_COMPARE_WITH_TIMEOUT(engine->status(), SyncEngine::Status::offline(), 60000);
        // Longer than the wait between two checks, with at least one check that found no server.
        const auto headsSince = [&server](qsizetype from) {
            return std::count_if(server.requests().begin() + from, server.requests().end(),
                [](const FakeServer::Request& request) { return request.path == u"/api/app/sync/head"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(outage.elapsed() > 7000 && headsSince(before) > 0, 60000);
        QVERIFY(!engine->unsentChanges().isEmpty());

        const qsizetype back = server.requests().size();
        server.clearFaults();
        const auto onServer = [&server] {
            const FakeServer::Account* account = server.accountByEmail(outageEmail);
            int kinds = 0;
            for (const auto& [key, record] : account->records) {
                if (record.kind == u"client" && record.payload.value(QStringLiteral("lastName")) == outageLastName)
                    ++kinds;
                if (record.kind == u"vehicle" && record.payload.value(QStringLiteral("plate")) == outagePlate)
                    ++kinds;
                if (record.kind == u"document")
                    ++kinds;
            }
            return kinds;
        };
        QTRY_COMPARE_WITH_TIMEOUT(onServer(), 3, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), QStringLiteral("Synchronisé"), 60000);
        QCOMPARE(engine->unsentChanges(), QStringList());
        QCOMPARE(Workshop::finished(*second.process), 0);
        // Sent by the engine once the server answered its check: nobody clicked, nothing was saved after.
        QVERIFY(headsSince(back) > 0);
        QVERIFY2(shown.contains(QStringLiteral("Hors ligne")), qPrintable(shown.join(QStringLiteral(" → "))));
        QVERIFY2(untrue.isEmpty(),
            qPrintable(QStringLiteral("\"Synchronisé\" while these waited: ") + untrue.join(QStringLiteral("; "))));
        first.quit();
    }

    // While the user types in one job's notes, the search opens another job: what he typed stays with the job he
    // typed it for, on this computer and on the account, and the page shows the other job, where his next keystrokes
    // go.
    void typingStaysWithTheJobItWasTypedFor()
    {
        serveAccounts({searchEmail});
        FakeServer& server = *m_server;
        Computer first;
        auto* scope = startSignedIn(first, server.baseUrl(), searchEmail);
        QVERIFY(scope && scope->context());

        const QString alphaPlate = QStringLiteral("1-ALF-001");
        const QString bravoPlate = QStringLiteral("1-BRV-002");
        const QString bravoNotes = QStringLiteral("Courroie Bravo");
        addClientWithVehicle(QStringLiteral("Anne"), QStringLiteral("Alpha"),
            {{QStringLiteral("Marque"), QStringLiteral("Audi")}, {QStringLiteral("Plaque"), alphaPlate}});
        QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
        addClientWithVehicle(QStringLiteral("Bruno"), QStringLiteral("Bravo"),
            {{QStringLiteral("Marque"), QStringLiteral("BMW")}, {QStringLiteral("Plaque"), bravoPlate}});
        QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
        QVERIFY(Drive::type(jobNotes(first), bravoNotes));
        if (QTest::currentTestFailed())
            return;
        const auto jobOf = [scope](const QString& plate) -> std::shared_ptr<Job> {
            for (const auto& job : scope->context()->fetch<Job>())
                if (job->vehicle() && job->vehicle()->plate() == plate)
                    return job;
            return nullptr;
        };
        const std::shared_ptr<Job> alpha = jobOf(alphaPlate);
        const std::shared_ptr<Job> bravo = jobOf(bravoPlate);
        QVERIFY(alpha && bravo);
        QCOMPARE(bravo->notes(), bravoNotes);

        QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
        QVERIFY(Drive::clickRow(alphaPlate));
        QPlainTextEdit* notes = jobNotes(first);
        QVERIFY(Drive::type(notes, QStringLiteral("Notes d'Alpha")));

        Drive::press(Qt::Key_K, Qt::ControlModifier);
        QDialog* sheet = Drive::dialog();
        QVERIFY(sheet);
        auto* query = Drive::find<QLineEdit>(QStringLiteral("Nom, plaque, VIN, n° de facture, fournisseur…"), sheet);
        QVERIFY(Drive::type(query, QStringLiteral("Courroie")));
        QVERIFY(!Drive::paintedRow(QStringLiteral("INTERVENTION"), sheet).isEmpty());
        QTest::keyClick(query, Qt::Key_Return);
        QTRY_VERIFY(!sheet || !sheet->isVisible());

        notes = jobNotes(first);
        QTRY_COMPARE(notes->toPlainText(), bravoNotes);
        QCOMPARE(alpha->notes(), QStringLiteral("Notes d'Alpha"));
        QCOMPARE(bravo->notes(), bravoNotes);
        QVERIFY(Drive::click(notes));
        notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(notes, QStringLiteral("Z"));
        QCOMPARE(bravo->notes(), bravoNotes + u'Z');
        QCOMPARE(notes->toPlainText(), bravoNotes + u'Z');
        QCOMPARE(alpha->notes(), QStringLiteral("Notes d'Alpha"));

        // The account holds each job's own text.
        FakeServer::Account* account = server.accountByEmail(searchEmail);
        QVERIFY(account);
        const auto notesOnServer = [account](const std::shared_ptr<Job>& job) {
            const FakeServer::StoredRecord* record = account->record(QStringLiteral("job"), job->uuid());
            return record ? record->payload.value(QStringLiteral("notes")).toString() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(notesOnServer(alpha), QStringLiteral("Notes d'Alpha"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(notesOnServer(bravo), bravoNotes + u'Z', 60000);
        first.quit();
    }

    // The bytes of a stored file go from the disk before the account has them: the synchronisation row names the
    // file at every run instead of saying "Synchronisé", and the file goes up by itself once its bytes are back.
    void aFileThatCannotBeReadIsNamedUntilItIsBack()
    {
        // After the accounts of the scenes before, whose libraries stay in this home: this one's library is new.
        serveAccounts({email, outageEmail, unreadableEmail});
        FakeServer& server = *m_server;
        Computer first;
        startSignedIn(first, server.baseUrl(), unreadableEmail);
        addClientWithVehicle(clientFirstName, clientLastName,
            {{QStringLiteral("Marque"), QStringLiteral("Audi")}, {QStringLiteral("Modèle"), QStringLiteral("A4")},
                {QStringLiteral("Plaque"), plate}});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));

        // The account refuses contents for a while.
        const QByteArray bytes(40 * 1024, 'c');
        addFileTheAccountRefuses(first, server, fileName, bytes);
        if (QTest::currentTestFailed())
            return;
        FakeServer::Account* account = server.accountByEmail(unreadableEmail);
        QVERIFY(account);
        const auto fileRecords = [account] {
            return std::count_if(account->records.begin(), account->records.end(),
                [](const auto& entry) { return entry.second.kind == u"file"; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(fileRecords(), 1, 60000);
        const auto refusedPuts = [&server] {
            return std::count_if(server.requests().begin(), server.requests().end(),
                [](const FakeServer::Request& request) { return request.method == "PUT"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(refusedPuts() > 0, 60000);
        const QStringList stored = Workshop::storedFiles(fileName);
        QCOMPARE(stored.size(), 1);
        QVERIFY(QFile::remove(stored.first()));
        server.clearFaults();

        auto* row = first.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
        QVERIFY(row);
        const QString named = SyncEngine::unreadableMessage({fileName});
        for (int run = 0; run < 2; ++run) {
            QTRY_VERIFY_WITH_TIMEOUT(!row->isSyncing(), 60000);
            row->click();
            QTRY_COMPARE_WITH_TIMEOUT(row->subtitleText(), named, 60000);
            QCOMPARE(row->titleText(), QStringLiteral("Synchronisation impossible"));
        }
        QVERIFY(account->files.isEmpty() && account->spooledFiles.isEmpty());

        QFile back(stored.first());
        QVERIFY(back.open(QIODevice::WriteOnly));
        back.write(bytes);
        back.close();
        QTRY_VERIFY_WITH_TIMEOUT(!row->isSyncing(), 60000);
        row->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), QStringLiteral("Synchronisé"), 60000);
        QCOMPARE(account->files.size(), 1);
        QVERIFY(account->files.constBegin().value() == bytes);
        first.quit();
    }

    // The program starts again while the account's server is gone, and its account row says "Hors ligne". Once the
    // server answers the synchronisation, the account row says so too, beside a synchronisation row that says
    // "Synchronisé", without anyone asking.
    void oneAnswerOfTheServerEndsOffline()
    {
        FakeServer::Account& account = serveAccounts({email, outageEmail, unreadableEmail, offlineEmail});
        FakeServer& server = *m_server;
        {
            Computer before;
            auto* scope = startSignedIn(before, server.baseUrl(), offlineEmail);
            QVERIFY(scope && scope->syncEngine());
            QTRY_VERIFY_WITH_TIMEOUT(scope->syncEngine()->lastSync().has_value(), 60000);
            before.quit();
        }
        server.injectEverywhere(FakeServer::Fault::drop());
        // The session kept in the keyring of this computer.
        Computer first;
        first.secrets.set(Keychain::tokenAccount, server.issueToken(account.id));
        first.start();
        QTRY_VERIFY_WITH_TIMEOUT(first.auth().offline(), 60000);
        // The account row is made again at each change: the one shown is the last made.
        const auto accountLine = [&first] {
            const QList<QLabel*> lines = first.window()->findChildren<QLabel*>(QStringLiteral("accountSubtitle"));
            return lines.isEmpty() ? QString() : lines.constLast()->text();
        };
        QTRY_COMPARE_WITH_TIMEOUT(accountLine(), QStringLiteral("Hors ligne"), 60000);
        auto* row = first.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
        QVERIFY(row);

        server.clearFaults();
        QTRY_COMPARE_WITH_TIMEOUT(row->titleText(), QStringLiteral("Synchronisé"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(accountLine(), account.firstName + u' ' + account.lastName, 60000);
        QVERIFY(!first.auth().offline());
        first.quit();
    }

    // The first computer deletes a job while the second one types in its notes, and the second's edit reaches the
    // account after the deletion: the job does not come back, neither on a desk nor on the account, and stays gone
    // after one more synchronisation of each.
    void aJobDeletedWhileTheOtherDeskTypesStaysDeleted()
    {
        // After the accounts of the scenes before, whose libraries stay in this home: this one's library is new.
        FakeServer::Account& account
            = serveAccounts({email, outageEmail, unreadableEmail, offlineEmail, searchEmail, deletionEmail});
        FakeServer& server = *m_server;
        Computer first;
        auto* scope = startSignedIn(first, server.baseUrl(), deletionEmail);
        QVERIFY(scope && scope->syncEngine());
        addClientWithVehicle(QStringLiteral("Sofie"), QStringLiteral("Maes"),
            {{QStringLiteral("Marque"), QStringLiteral("Peugeot")}, {QStringLiteral("Plaque"), deletionPlate}});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
        const std::shared_ptr<Job> job = theJob(first);
        QVERIFY(job);
        const QString uuid = job->uuid();
        const auto onServer = [&account, &uuid] { return account.record(QStringLiteral("job"), uuid); };
        QTRY_VERIFY_WITH_TIMEOUT(onServer() && !onServer()->deleted, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !scope->syncEngine()->isRunning() && scope->syncEngine()->unsentChanges().isEmpty(), 60000);

        OtherDesk second;
        QVERIFY(second.start(deletionRole, server.baseUrl()));
        QVERIFY(second.process->state() != QProcess::NotRunning);
        const QTemporaryDir& handshake = second.handshake;

        // The second desk's push waits at the account until the deletion is there.
        server.inject("POST", QStringLiteral("/api/app/sync"), FakeServer::Fault::hold());
        QVERIFY(raise(handshake.path(), QStringLiteral("type")));
        QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 120000);

        QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
        QVERIFY(Drive::clickRow(deletionPlate));
        QVERIFY(Drive::click(QStringLiteral("Supprimer l'intervention")));
        QDialog* confirmation = Drive::dialog();
        QVERIFY(confirmation);
        QVERIFY(Drive::click(QStringLiteral("Supprimer"), confirmation));
        QTRY_COMPARE(jobCount(first), 0);
        QTRY_VERIFY_WITH_TIMEOUT(onServer() && onServer()->deleted, 60000);
        const qint64 deletedAt = onServer()->revision;

        // The second desk's edit now lands on the account after the deletion.
        server.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(onServer()->revision > deletedAt, 60000);
        // The second desk learns of the deletion, unless the job came back here first.
        const QString gone = handshake.filePath(QStringLiteral("gone"));
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(gone) || jobCount(first) != 0 || second.process->state() == QProcess::NotRunning, 240000);
        QCOMPARE(jobCount(first), 0);
        QVERIFY(QFile::exists(gone));
        QTRY_VERIFY_WITH_TIMEOUT(onServer()->deleted, 60000);

        // One more synchronisation of each desk brings nothing back.
        syncOnce(first);
        QCOMPARE(jobCount(first), 0);
        QVERIFY(onServer()->deleted);
        QVERIFY(raise(handshake.path(), QStringLiteral("again")));
        QCOMPARE(Workshop::finished(*second.process), 0);
        QVERIFY(onServer()->deleted);
        syncOnce(first);
        QCOMPARE(jobCount(first), 0);
        QVERIFY(!Drive::isShown(deletionPlate));
        first.quit();
    }

    void anIssuedInvoiceOutlivesTheDeletionOfItsClient_data()
    {
        QTest::addColumn<bool>("validationFirst");
        QTest::newRow("the validation reaches the account first") << true;
        QTest::newRow("the deletion reaches the account first") << false;
    }

    // One desk deletes a client while the other validates the client's draft invoice in the same second.
    void anIssuedInvoiceOutlivesTheDeletionOfItsClient()
    {
        QFETCH(bool, validationFirst);
        const qsizetype scene = validationFirst ? 6 : 7;
        FakeServer::Account& account = serveAccounts(accountsInOrder.first(scene + 1));
        IssuedInvoice::onDeletingDesk(*m_server, account, accountsInOrder.at(scene), validationFirst);
    }

    // A file whose bytes reach the account after the other desk pulled its record.
    void aFileArrivesOnceItsBytesReachTheAccount()
    {
        FakeServer::Account& account = serveAccounts(accountsInOrder);
        LateBytes::onAddingDesk(*m_server, account, accountsInOrder.constLast());
    }

    void aRefusedTransferIsTriedAgainByItself_data()
    {
        QTest::addColumn<int>("times");
        QTest::newRow("refused once") << 1;
        QTest::newRow("refused three times in a row") << 3;
    }

    void aRefusedTransferIsTriedAgainByItself()
    {
        QFETCH(int, times);
        const QStringList accounts = accountsInOrder + retryAccounts.first(times == 1 ? 1 : 2);
        FakeServer::Account& account = serveAccounts(accounts);
        RefusedTransfers::onSendingDesk(*m_server, account, accounts.constLast(), times);
    }

    void nobodyIsOfflineWhileTheServerIsSlow()
    {
        FakeServer::Account& account = serveAccounts(accountsInOrder + retryAccounts + QStringList{slowAccount});
        SlowServer::onFirstDesk(*m_server, account, slowAccount);
    }

    void aLibraryPutBackFromItsBackupCatchesUp()
    {
        serveAccounts(accountsInOrder + retryAccounts + QStringList{slowAccount, PutBack::email});
        PutBack::onRestoringDesk(*m_server, *m_server->accountByEmail(PutBack::email));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && m_server) {
            for (const FakeServer::Request& request : m_server->requests())
                qInfo().noquote() << request.method << request.path << request.body.left(200);
        }
        m_server.reset();
    }
};

// The second computer: a home of its own, signed in to the same account.
class SecondComputer : public QObject {
    Q_OBJECT

private slots:
    // Each scene of the first computer starts this one for its own part only.
    void init()
    {
        const QHash<QString, QString> parts{{secondRole, QStringLiteral("receivesTheRecordAndTheFile")},
            {outageRole, QStringLiteral("receivesWhatWasMadeDuringTheOutage")},
            {deletionRole, QStringLiteral("typesInAJobTheOtherDeskDeletes")}};
        QString part = parts.value(Workshop::role());
        if (IssuedInvoice::isRole(Workshop::role()))
            part = QStringLiteral("validatesTheInvoiceOfAClientTheOtherDeskDeletes");
        if (Workshop::role() == LateBytes::role)
            part = QStringLiteral("awaitsTheBytesOfAFile");
        if (Workshop::role() == RefusedTransfers::role)
            part = QStringLiteral("fetchesARefusedFile");
        if (Workshop::role() == SlowServer::role)
            part = QStringLiteral("sharesASlowServer");
        if (Workshop::role() == PutBack::role)
            part = QStringLiteral("addsClientsAfterABackup");
        if (part != QString::fromLatin1(QTest::currentTestFunction()))
            QSKIP("another scene's part");
    }

    void validatesTheInvoiceOfAClientTheOtherDeskDeletes() { IssuedInvoice::onValidatingDesk(); }
    void awaitsTheBytesOfAFile() { LateBytes::onAwaitingDesk(); }
    void fetchesARefusedFile() { RefusedTransfers::onFetchingDesk(); }
    void sharesASlowServer() { SlowServer::onSecondDesk(); }
    void addsClientsAfterABackup() { PutBack::onAddingDesk(); }

    void receivesTheRecordAndTheFile()
    {
        Computer second;
        second.start();
        signIn(qEnvironmentVariable(serverVariable), email);
        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QVERIFY(Drive::clickRow(clientFirstName + u' ' + clientLastName));
        QVERIFY(Drive::find<QLabel>(QStringLiteral("INTERVENTIONS (1)")));
        QVERIFY(Drive::clickRow(QStringLiteral("Véhicules")));
        QVERIFY(Drive::clickRow(plate));

        // The file arrives with the bytes made on the other computer.
        const QString digest = qEnvironmentVariable(digestVariable);
        QTRY_VERIFY_WITH_TIMEOUT(
            Workshop::storedFiles(fileName).size() == 1 && digestOf(Workshop::storedFiles(fileName).first()) == digest,
            60000);

        // Ready for what the first computer makes next; the account is asked every few seconds for news.
        QFile ready(QDir(qEnvironmentVariable(signalVariable)).filePath(QStringLiteral("ready")));
        QVERIFY(ready.open(QIODevice::WriteOnly));
        ready.close();
        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QVERIFY(Drive::viewShowing(laterFirstName + u' ' + laterLastName, nullptr, 120000));

        writeTheNotesOnTheSecond(second, qEnvironmentVariable(signalVariable));
        if (QTest::currentTestFailed())
            return;
        second.quit();
    }

    // Open through the outage; what the first computer made meanwhile comes once the server answers again.
    void receivesWhatWasMadeDuringTheOutage()
    {
        Computer second;
        second.start();
        signIn(qEnvironmentVariable(serverVariable), outageEmail);
        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QFile ready(QDir(qEnvironmentVariable(signalVariable)).filePath(QStringLiteral("ready")));
        QVERIFY(ready.open(QIODevice::WriteOnly));
        ready.close();
        QVERIFY(Drive::viewShowing(outageFirstName + u' ' + outageLastName, nullptr, 180000));
        QVERIFY(Drive::clickRow(outageFirstName + u' ' + outageLastName));
        QVERIFY(Drive::find(outagePlate));
        QVERIFY(Drive::find(QStringLiteral("Devis — brouillon")));
        second.quit();
    }
    // Types in the job's notes while the first desk deletes it; the deletion reaches this desk too.
    void typesInAJobTheOtherDeskDeletes()
    {
        Computer second;
        second.start();
        signIn(qEnvironmentVariable(serverVariable), deletionEmail);
        QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
        QVERIFY(Drive::clickRow(deletionPlate));
        QPlainTextEdit* notes = jobNotes(second);
        QVERIFY(notes && theJob(second));
        const QString handshake = qEnvironmentVariable(signalVariable);
        QVERIFY(raise(handshake, QStringLiteral("ready")));
        QVERIFY(waitFor(handshake, QStringLiteral("type")));
        QVERIFY(Drive::type(notes, typedInDeleted));
        QCOMPARE(theJob(second)->notes(), typedInDeleted);

        QTRY_COMPARE_WITH_TIMEOUT(jobCount(second), 0, 120000);
        QVERIFY(raise(handshake, QStringLiteral("gone")));
        QVERIFY(waitFor(handshake, QStringLiteral("again")));
        syncOnce(second);
        QCOMPARE(jobCount(second), 0);
        second.quit();
    }
};

MERVALON_E2E_MAIN(TwoComputers, SecondComputer)

#include "tst_TwoComputers.moc"

#include "Drive.h"
#include "FakeServer.h"
#include "Workshop.h"

#include "account/APIClient.h"
#include "account/AuthStore.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "shell/AccountScope.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

const QString email = QStringLiteral("atelier@example.be");
const QString password = QStringLiteral("secret123");
const QString clientFirstName = QStringLiteral("Nadia");
const QString clientLastName = QStringLiteral("Peeters");
const QString plate = QStringLiteral("1-SYN-001");
const QString fileName = QStringLiteral("peeters-origine.bin");
const char* const serverVariable = "MERVALON_E2E_SERVER";
const char* const digestVariable = "MERVALON_E2E_DIGEST";
const char* const signalVariable = "MERVALON_E2E_SIGNALS";
const QString laterFirstName = QStringLiteral("Jeanne");
const QString laterLastName = QStringLiteral("Dubois");

// Signs in on the sign-in screen, the account server's address typed under "Serveur" as a workshop would.
void signIn(const QString& server)
{
    QVERIFY(Drive::click(QStringLiteral("Serveur")));
    QVERIFY(Drive::type(APIClient::defaultServer(), server));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("E-mail")), email));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("Mot de passe")), password));
    QVERIFY(Drive::click(QStringLiteral("Se connecter")));
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));
}

// Both desks write the notes of the same job within a second: the second computer first, the first one right after,
// so that the account keeps the first computer's text, the last pushed.
const QString secondNotes = QStringLiteral("Vanne EGR nettoyée");
const QString firstNotes = QStringLiteral("Injecteurs contrôlés, codage OK");
const QString addedOnSecond = QStringLiteral(" (vu)");

// The library's one job, as the computer's store holds it.
std::shared_ptr<Job> theJob(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    if (!scope || !scope->context())
        return nullptr;
    const QList<std::shared_ptr<Job>> jobs = scope->context()->fetch<Job>();
    return jobs.size() == 1 ? jobs.first() : nullptr;
}

// The notes box of the job sheet on screen, the sheet's only multi-line text, under "Notes de travail".
QPlainTextEdit* jobNotes(const Computer& computer)
{
    QPlainTextEdit* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QPlainTextEdit* edit : computer.window()->findChildren<QPlainTextEdit*>()) {
                if (edit->isVisible())
                    found = edit;
            }
            return found != nullptr;
        },
        Drive::patience);
    return found;
}

bool raise(const QString& folder, const QString& flag)
{
    QFile file(QDir(folder).filePath(flag));
    return file.open(QIODevice::WriteOnly);
}

bool waitFor(const QString& folder, const QString& flag)
{
    return QTest::qWaitFor([&] { return QFile::exists(QDir(folder).filePath(flag)); }, 240000);
}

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
    QTest::keyClicks(notes, addedOnSecond);
    QCOMPARE(job->notes(), firstNotes + addedOnSecond);
    QVERIFY(Drive::click(Drive::field(QStringLiteral("PRIX"))));
    QCOMPARE(notes->toPlainText(), job->notes());
    QVERIFY(waitFor(handshake, QStringLiteral("first saw")));
    QCOMPARE(notes->toPlainText(), job->notes());
}

QString digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// The first computer of the workshop, signed in to the account, and the account server both computers share.
class TwoComputers : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;

private slots:
    void aRecordAndAFileReachTheOtherComputer()
    {
        m_server = std::make_unique<FakeServer>();
        FakeServer& server = *m_server;
        server.addAccount(email, password);
        Computer first;
        first.start();
        signIn(server.baseUrl());
        QCOMPARE(first.auth().phase(), AuthStore::Phase::signedIn);

        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
        Drive::fillSheet({{QStringLiteral("Prénom"), clientFirstName}, {QStringLiteral("Nom"), clientLastName}});
        QVERIFY(Drive::click(QStringLiteral("Ajouter un véhicule")));
        Drive::fillSheet({{QStringLiteral("Marque"), QStringLiteral("Audi")},
            {QStringLiteral("Modèle"), QStringLiteral("A4")}, {QStringLiteral("Plaque"), plate}});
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
        QTemporaryDir otherHome;
        QTemporaryDir handshake;
        QProcessEnvironment other;
        other.insert(QStringLiteral("MERVALON_E2E_HOME"), otherHome.path());
        other.insert(QString::fromLatin1(serverVariable), server.baseUrl());
        other.insert(QString::fromLatin1(digestVariable), digest);
        other.insert(QString::fromLatin1(signalVariable), handshake.path());
        const std::unique_ptr<QProcess> second = Workshop::startAgain(QStringLiteral("second computer"), other);
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(handshake.filePath(QStringLiteral("ready"))) || second->state() == QProcess::NotRunning,
            240000);

        // While both are open, a client made on the first appears on the second without anyone asking.
        QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
        QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
        Drive::fillSheet({{QStringLiteral("Prénom"), laterFirstName}, {QStringLiteral("Nom"), laterLastName}});

        writeTheNotesOnTheFirst(first, *account, handshake.path());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Workshop::finished(*second), 0);

        // Signing out ends the account's engine while the window that showed its state stays: nothing may still
        // reach it.
        QVERIFY(Drive::clickAndPick(
            QStringLiteral("Compte, personnalisation, déconnexion"), QStringLiteral("Se déconnecter")));
        QTRY_COMPARE(first.auth().phase(), AuthStore::Phase::signedOut);
        QVERIFY(Drive::field(QStringLiteral("E-mail")));
        first.quit();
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
    void receivesTheRecordAndTheFile()
    {
        Computer second;
        second.start();
        signIn(qEnvironmentVariable(serverVariable));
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
};

MERVALON_E2E_MAIN(TwoComputers, SecondComputer)

#include "tst_TwoComputers.moc"

/*
 * Works the window of a Computer through its visible French labels and plants records straight in
 * a FakeServer account, so that two processes can play two desks on one account. Interface steps
 * check themselves with QVERIFY, which on failure leaves just the function it stands in, so a
 * caller that must stop asks QTest::currentTestFailed(). The lookups find the AccountScope under
 * the window again at each call and answer null or -1 without one, which lets scenes poll them.
 * The processes meet through environment variables set before the second one starts and through
 * empty flag files in a shared folder.
 */
#include "Desks.h"

#include "Drive.h"

#include "account/APIClient.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"
#include "shell/AccountScope.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace Desks {

void signIn(const QString& server, const QString& account)
{
    QVERIFY(Drive::click(QStringLiteral("Serveur")));
    QVERIFY(Drive::type(APIClient::defaultServer(), server));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("E-mail")), account));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("Mot de passe")), password));
    QVERIFY(Drive::click(QStringLiteral("Se connecter")));
    // The client view is the sign that signing in went through; startSignedIn looks for the scope
    // after it.
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));
}

// A failed signIn does not stop this function, so callers check the scope or wait for data before
// they go on.
AccountScope* startSignedIn(Computer& computer, const QString& server, const QString& account)
{
    computer.start();
    signIn(server, account);
    return computer.window()->findChild<AccountScope*>();
}

AccountScope* startSignedInAsTold(Computer& computer)
{
    return startSignedIn(computer, qEnvironmentVariable(serverVariable), qEnvironmentVariable(accountVariable));
}

// The file is hashed from the device, not loaded whole first. An empty file still gives 64 hex
// digits, so the empty answer stands for a file that cannot be opened.
QString digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// The flag is the file's existence: opening it for writing creates it with no content. The folder
// must exist already; raising a flag twice changes nothing.
bool raise(const QString& folder, const QString& flag)
{
    QFile file(QDir(folder).filePath(flag));
    return file.open(QIODevice::WriteOnly);
}

// Polls with the event loop running, so this desk's window and synchronisation go on for the four
// minutes it may wait. Flags are not taken down, so one raised before the wait begins is seen at
// once.
bool waitFor(const QString& folder, const QString& flag)
{
    return QTest::qWaitFor([&] { return QFile::exists(QDir(folder).filePath(flag)); }, 240000);
}

QString handshake()
{
    return qEnvironmentVariable(signalVariable);
}

// The records go straight to the account, so they must be put there before a desk is expected to
// pull them. The seller's numbers carry matching Belgian check digits: 1234567 mod 97 is 48 and 97
// - 48 gives the VAT number's final 49; 5390075470 mod 97 gives the IBAN's final 34. Keep that
// when changing them.
QString prepareBilling(FakeServer::Account& account, const QString& firstName, const QString& lastName)
{
    BillingSettings settings;
    PartyInfo seller;
    seller.company = QStringLiteral("Garage Durand");
    seller.street = QStringLiteral("Rue de la Gare 12");
    seller.postalCode = QStringLiteral("5000");
    seller.city = QStringLiteral("Namur");
    seller.vatNumber = QStringLiteral("BE0123456749");
    seller.iban = QStringLiteral("BE68539007547034");
    settings.setSeller(seller);
    account.putRecord(QStringLiteral("profile"), BillingSettings::profileUUID(account.id), payloadOf(settings));

    Client client;
    client.setFirstName(firstName);
    client.setLastName(lastName);
    const QString uuid = UuidText::make();
    account.putRecord(QStringLiteral("client"), uuid, payloadOf(client));
    return uuid;
}

void putCarWithJob(FakeServer::Account& account, const QString& plate)
{
    Client client;
    client.setFirstName(QStringLiteral("Inès"));
    client.setLastName(QStringLiteral("Claes"));
    Vehicle car;
    car.setBrand(QStringLiteral("Seat"));
    car.setPlate(plate);
    // The job keeps its defaults; a scene finds it in the list by the plate of its car.
    Job job;
    const QString clientUuid = UuidText::make(), carUuid = UuidText::make();
    // Each later record names the uuid of the one before it: the car belongs to the client, the
    // job to the car.
    account.putRecord(QStringLiteral("client"), clientUuid, payloadOf(client));
    account.putRecord(QStringLiteral("vehicle"), carUuid, payloadOf(car), false, clientUuid);
    account.putRecord(QStringLiteral("job"), UuidText::make(), payloadOf(job), false, carUuid);
}

void addFileTheAccountRefuses(Computer& computer, FakeServer& server, const QString& name, const QByteArray& bytes)
{
    // The fault stands before the file is added, as the desk may send by itself at once. The scene
    // lifts it with clearFaults().
    server.injectAt("PUT", QStringLiteral("/api/app/files/"), 1, FakeServer::Fault::status(500), 1000);
    addFile(computer, name, bytes);
}

void addFile(Computer& computer, const QString& name, const QByteArray& bytes)
{
    QFile read(Workshop::desk() + u'/' + name);
    QVERIFY(read.open(QIODevice::WriteOnly));
    read.write(bytes);
    // Closing writes the bytes out before the program opens the file.
    read.close();
    // The panel's answer is laid ready first, because the click is what asks for it.
    computer.panels.answerOpen({read.fileName()});
    QVERIFY(Drive::click(QStringLiteral("Ajouter")));
    QVERIFY(Drive::holder(name, "FileRow"));
}

void addClient(const QString& firstName, const QString& lastName)
{
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
    Drive::fillSheet({{QStringLiteral("Prénom"), firstName}, {QStringLiteral("Nom"), lastName}});
}

void addClientWithVehicle(const QString& firstName, const QString& lastName, const QList<QPair<QString, QString>>& car)
{
    addClient(firstName, lastName);
    // A QVERIFY that failed in addClient returned from there alone; without this the vehicle would
    // be added from whatever page is shown.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Drive::click(QStringLiteral("Ajouter un véhicule")));
    Drive::fillSheet(car);
}

std::shared_ptr<Job> theJob(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    if (!scope || !scope->context())
        return nullptr;
    const QList<std::shared_ptr<Job>> jobs = scope->context()->fetch<Job>();
    return jobs.size() == 1 ? jobs.first() : nullptr;
}

std::shared_ptr<TuneFile> theFile(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    if (!scope || !scope->context())
        return nullptr;
    const auto files = scope->context()->fetch<TuneFile>();
    return files.size() == 1 ? files.first() : nullptr;
}

// The record can arrive before its bytes, so a known file with nothing stored gives false. The
// checks run left to right: the record and the single stored copy are established before either is
// read.
bool holdsTheBytes(const Computer& computer, const QString& name)
{
    const auto file = theFile(computer);
    const QStringList stored = Workshop::storedFiles(name);
    return file && stored.size() == 1 && digestOf(stored.first()) == file->sha256();
}

// -1 means no open store, which keeps it apart from a store with 0 jobs.
qsizetype jobCount(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    return scope && scope->context() ? scope->context()->fetch<Job>().size() : -1;
}

QPlainTextEdit* jobNotes(const Computer& computer)
{
    QPlainTextEdit* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // Hidden pages may hold such boxes too, so only a visible one counts. On timeout the
            // result stays null, which is why the wait's own answer is dropped.
            for (QPlainTextEdit* edit : computer.window()->findChildren<QPlainTextEdit*>()) {
                if (edit->isVisible())
                    found = edit;
            }
            return found != nullptr;
        },
        Drive::patience);
    return found;
}

SyncEngine* engineOf(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    return scope ? scope->syncEngine() : nullptr;
}

RowWatch::RowWatch(const Computer& computer)
{
    SyncEngine* engine = engineOf(computer);
    auto* row = computer.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
    QVERIFY(engine && row);
    // The row hears the engine before this does.
    const auto look = [this, row] {
        // Or-ing latches each flag: a title shown for a moment still counts after the row has
        // moved on.
        offline = offline || row->titleText() == QStringLiteral("Hors ligne");
        slow = slow || row->titleText() == SyncStatusRow::slowTitle;
        namedNextTry = namedNextTry || row->subtitleText().contains(QStringLiteral("Nouvel essai automatique à "));
    };
    // With the member context as receiver, the connections end with the watch, whose address the
    // lambda holds.
    QObject::connect(engine, &SyncEngine::statusChanged, &context, look);
    QObject::connect(engine, &SyncEngine::nextTryChanged, &context, look);
    // What the row says already, before any signal, counts too.
    look();
}

void syncOnce(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    auto* row = computer.window()->findChild<SyncStatusRow*>(QStringLiteral("syncRow"));
    QVERIFY(scope && scope->syncEngine() && row);
    // The spy listens before the wait for a quiet row, so a run already under way can satisfy it.
    // A scene that needs certain data sent must wait for that data as well, as LateBytes does.
    QSignalSpy done(scope->syncEngine(), &SyncEngine::lastSyncChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!row->isSyncing(), 60000);
    row->click();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 60000);
}

// Variables a scene needs beyond these go into environment before this call. The process is the
// last member and so is destroyed before the two temporary folders it uses.
bool OtherDesk::start(const QString& role, const QString& server, const QString& account)
{
    environment.insert(QStringLiteral("MERVALON_E2E_HOME"), home.path());
    environment.insert(QString::fromLatin1(serverVariable), server);
    environment.insert(QString::fromLatin1(signalVariable), handshake.path());
    if (!account.isEmpty())
        environment.insert(QString::fromLatin1(accountVariable), account);
    process = Workshop::startAgain(role, environment);
    // Watching the process too spares the full wait when it dies early. Since that also gives
    // true, a caller that needs a living desk checks the process state next.
    return QTest::qWaitFor(
        [this] {
            return QFile::exists(handshake.filePath(QStringLiteral("ready")))
                || process->state() == QProcess::NotRunning;
        },
        240000);
}

} // namespace Desks

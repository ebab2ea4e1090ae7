#pragma once

#include "FakeServer.h"
#include "Workshop.h"

#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class AccountScope;
class Job;
class TuneFile;
class QPlainTextEdit;
class SyncEngine;

// What the scenes of two desks on one account share: signing in as a workshop does, the flags two processes raise
// for each other in a handshake folder, and the second desk started as another process of the same test program.
namespace Desks {

inline const QString password = QStringLiteral("secret123");
// The environment the second desk reads: the account server's address, the handshake folder, the account's address.
inline const char* const serverVariable = "MERVALON_E2E_SERVER";
inline const char* const signalVariable = "MERVALON_E2E_SIGNALS";
inline const char* const accountVariable = "MERVALON_E2E_ACCOUNT";

// Signs in on the sign-in screen, the account server's address typed under "Serveur" as a workshop would.
void signIn(const QString& server, const QString& account);
// Starts the computer and signs in to the account of the address: the computer's account scope, or null.
AccountScope* startSignedIn(Computer& computer, const QString& server, const QString& account);
// The second desk signs in to the account its environment names.
AccountScope* startSignedInAsTold(Computer& computer);

// The SHA-256 of the file, in lower-case hex; empty when it cannot be read.
QString digestOf(const QString& path);

bool raise(const QString& folder, const QString& flag);
bool waitFor(const QString& folder, const QString& flag);
// The handshake folder of the second desk.
QString handshake();

// A record's payload as the account keeps it.
template <class T> QJsonObject payloadOf(const T& record)
{
    return QJsonDocument::fromJson(*SyncCoding::encode(SyncPayloads::payload(record))).object();
}

// Puts on the account its billing settings, every seller field a validation asks for filled in, and a client of that
// name; gives the client's uuid.
QString prepareBilling(FakeServer::Account& account, const QString& firstName, const QString& lastName);

// A client with a car of this plate and a job on it, already on the account.
void putCarWithJob(FakeServer::Account& account, const QString& plate);
// Adds a file of these bytes to the job shown, from the file panel.
void addFile(Computer& computer, const QString& name, const QByteArray& bytes);
// While the account refuses contents, adds a file of these bytes to the job shown, from the file panel: the file's
// record goes up, its bytes do not.
void addFileTheAccountRefuses(Computer& computer, FakeServer& server, const QString& name, const QByteArray& bytes);
// Makes a client from the client list; its page stays shown.
void addClient(const QString& firstName, const QString& lastName);
// Makes a client from the client list, then a vehicle from the client's page, which stays shown.
void addClientWithVehicle(const QString& firstName, const QString& lastName, const QList<QPair<QString, QString>>& car);
// The library's one job, as the computer's store holds it; null unless there is exactly one.
std::shared_ptr<Job> theJob(const Computer& computer);
// The library's one tune file; null unless there is exactly one.
std::shared_ptr<TuneFile> theFile(const Computer& computer);
// Whether the desk holds the bytes of its one tune file, stored under that name, as its record names them.
bool holdsTheBytes(const Computer& computer, const QString& name);
// The jobs of the computer's store.
qsizetype jobCount(const Computer& computer);
// The notes box of the job sheet on screen, the sheet's only multi-line text, under "Notes de travail".
QPlainTextEdit* jobNotes(const Computer& computer);
// The synchronisation of the account the computer is signed in to; null when there is none.
SyncEngine* engineOf(const Computer& computer);

// What the desk's status row said from now on: whether it said "Hors ligne" or "Serveur lent", and whether it named
// the next try after a refusal.
struct RowWatch {
    bool offline = false;
    bool slow = false;
    bool namedNextTry = false;
    QObject context;

    explicit RowWatch(const Computer& computer);
};

// Asks for a synchronisation from the status row, as the user does, and waits until one run has gone through.
void syncOnce(const Computer& computer);

// The second desk: this program run again in a role of its own, in a home of its own, telling through the handshake
// folder when it is ready.
struct OtherDesk {
    QTemporaryDir home;
    QTemporaryDir handshake;
    QProcessEnvironment environment;
    std::unique_ptr<QProcess> process;

    // Starts it against the account server; true once it is ready or has ended.
    bool start(const QString& role, const QString& server, const QString& account = {});
    bool raise(const QString& flag) const { return Desks::raise(handshake.path(), flag); }
    bool waitFor(const QString& flag) const { return Desks::waitFor(handshake.path(), flag); }
};

} // namespace Desks

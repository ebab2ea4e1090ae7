#pragma once

#include "FakeServer.h"
#include "Workshop.h"

#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class AccountScope;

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

// While the account refuses contents, adds a file of these bytes to the job shown, from the file panel: the file's
// record goes up, its bytes do not.
void addFileTheAccountRefuses(Computer& computer, FakeServer& server, const QString& name, const QByteArray& bytes);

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

#pragma once

#include "FakeServer.h"

#include <QString>

// A desk takes the full backup of its library; another desk makes more clients; the first desk's library is then put
// back from the backup, as after a restore. Started again, the first desk holds every client after its first run.
namespace PutBack {

inline const QString role = QStringLiteral("desk adding clients after a backup");
// The scene's account, made after those of the other scenes so that its library is new to this home.
inline const QString email = QStringLiteral("sauvegarde@example.be");

// The desk whose library is put back, in this process.
void onRestoringDesk(FakeServer& server, FakeServer::Account& account);
// The desk that makes the clients, the process started again in its role.
void onAddingDesk();

} // namespace PutBack

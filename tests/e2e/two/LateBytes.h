#pragma once

#include "FakeServer.h"

#include <QString>

// A desk adds a file whose bytes the account refuses for a while; the other desk pulls the file's record meanwhile.
// The other desk names the file as awaited, never says "Synchronisé" without it, and fetches it by itself once the
// bytes reach the account, though they move no cursor.
namespace LateBytes {

inline const QString role = QStringLiteral("desk awaiting a file's bytes");
// The file, and the car of the job it is added to.
inline const QString fileName = QStringLiteral("map.bin");
inline const QString plate = QStringLiteral("1-MAP-204");

// The desk that adds the file, in this process; the account is new to this home.
void onAddingDesk(FakeServer& server, FakeServer::Account& account, const QString& email);
// The desk that awaits the bytes, the process started again in its role.
void onAwaitingDesk();

} // namespace LateBytes

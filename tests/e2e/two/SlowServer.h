#pragma once

#include "FakeServer.h"

#include <QString>

// The account server answers every request later than a check of its head used to wait for, though within its
// time-out, for as long as both desks take to send a new client each, to receive the other's and to check the head
// three times. Neither desk says "Hors ligne" nor "Serveur lent" meanwhile, each client goes up once, and both desks
// end with both clients.
namespace SlowServer {

inline const QString role = QStringLiteral("desk beside a slow server");

// The first desk, in this process, which holds the server; the account is new to this home.
void onFirstDesk(FakeServer& server, FakeServer::Account& account, const QString& email);
// The second desk, the process started again in its role.
void onSecondDesk();

} // namespace SlowServer

#pragma once

#include "FakeServer.h"

#include <QString>

// The account refuses a file's upload with a passing error, once or several times in a row, then the other desk's
// download of it the same way. Nobody touches anything: each desk tries again by itself, after growing pauses, until
// the file is on the account and on the other desk, each refused request sent once more and no more.
namespace RefusedTransfers {

inline const QString role = QStringLiteral("desk fetching a refused file");
inline const QString fileName = QStringLiteral("refus.bin");
inline const QString plate = QStringLiteral("1-REF-503");

// The desk that adds the file, in this process; the account is new to this home and refuses times in a row.
void onSendingDesk(FakeServer& server, FakeServer::Account& account, const QString& email, int times);
// The desk that fetches the file, the process started again in its role.
void onFetchingDesk();

} // namespace RefusedTransfers

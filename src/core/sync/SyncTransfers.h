#pragma once

#include "SyncState.h"

// The steps of a run that move contents: the bytes of tune files and of expenses' receipts go up once their records
// are on the server, and come down once pulled records name them. A content that cannot move now waits for the next
// run; only a failure of the connection or of the session stops the run. The receipts' step ends a pass: after it,
// only the records changed since are looked at.
namespace SyncTransfers {

SyncStep uploadFiles(SyncState& state, QString token);
SyncStep uploadReceipts(SyncState& state, QString token);
SyncStep downloadFiles(SyncState& state, QString token);
SyncStep downloadReceipts(SyncState& state, QString token);

} // namespace SyncTransfers

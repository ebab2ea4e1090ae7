#pragma once

#include "account/APIClient.h"
#include "library/FileError.h"
#include "platform/Result.h"
#include "store/StoreError.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <variant>

class ModelContext;
class Settings;
class SyncEngine;

// Moves the data of the local mode into a signed-in account's library, once, keeping every record's uuid: the
// clients with their vehicles, jobs and tune files (stored files included), the billing settings when the
// account's seller is still blank, the billing documents and the expenses (receipts included). The imported
// records start as never exchanged, so the next synchronisation pushes them all and uploads their contents.
//
// Nothing is half done. Until the account's store has saved the import, any failure puts the account's context,
// its billing settings and its "Files" folder back as they were and leaves the local library untouched. A stored
// file or receipt counts as copied only when the digest of the bytes written is the record's. Only then is the
// local library cleaned, and only of the records the account verifiably holds (same kind, uuid, parent and
// payload, and a verified copy of any content) under which nothing that stays local hangs. Importing again adds
// nothing and finishes a clean-up that failed.
//
// Everything runs synchronously on the thread of the account's context.
namespace LocalImport {

struct Summary {
    int clients = 0; // clients created in the account
    int documents = 0; // billing documents created in the account
    // The numbers of the local documents left out because the account already has one with that number, in the
    // order met; they stay in the local library.
    QStringList skippedDocuments;
    // For each series and period among the imported documents that carry a counter and a period, the highest
    // counter: the kind's raw text, "|" and the period.
    QMap<QString, qint64> counters;
    // The import is done, but the local library could not be cleaned of what was copied: why. What stays there is
    // taken care of by the next import.
    std::optional<QString> cleanupError;

    friend bool operator==(const Summary&, const Summary&) = default;
};

// Why an import did not happen; nothing of it is left behind.
struct Error {
    std::variant<StoreError, FileError> cause;

    QString description() const;
    friend bool operator==(const Error&, const Error&) = default;
};

// The number of clients in the store of the local library's folder; 0 when there is none, when it cannot be opened
// or read. Creates nothing.
int pendingClients(const QString& localFolder);

// Imports the library of the local folder into the account's context (its store in its own library folder, whose
// "Files" folder receives the contents). accountNumber picks the account's billing settings.
Result<Summary, Error> importLocal(ModelContext& account, qint64 accountNumber, const QString& localFolder);

// What follows a successful import, bound to no screen: the counters were handed to PendingNumbering first. When
// the engine still lives this asks it for a run, which announces them before anything else (once, even when a run
// is already going); else this sends them itself (without a token, nothing is sent). Entries the server does not
// acknowledge stay waiting for the engine's next runs. settings must outlive the task.
QCoro::Task<void> announce(
    APIClient api, Settings* settings, qint64 accountNumber, std::optional<QString> token, QPointer<SyncEngine> engine);

} // namespace LocalImport

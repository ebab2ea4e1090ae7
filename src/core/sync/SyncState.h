#pragma once

#include "SyncChangedContents.h"
#include "SyncRetry.h"

#include "account/APIClient.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>

class ModelContext;
class Record;
class Settings;

// Why a step of a run stopped: the server's refusal, or a message of our own.
struct SyncFailure {
    std::optional<APIError> api;
    QString message;
};
using SyncStep = QCoro::Task<std::optional<SyncFailure>>;

// The records to look at again: all of them until a first pass, then those changed since.
struct SyncTracked {
    bool all = true;
    std::unordered_set<Record*> records;
};

// The uuids of records the account deleted, as this library learnt it (its tombstone accepted, or a deletion
// pulled), kept in the library's store and saved with the records whose deletion taught them. The server keeps whole
// records and takes the last one pushed: a later version of one of these comes from a desk that edited it before it
// knew, and is deleted again rather than brought back. Since such a desk may send its version however late, every
// deletion is kept.
class SyncDeletedRecords {
public:
    static inline const QString memorySet = QStringLiteral("sync.deleted");

    explicit SyncDeletedRecords(ModelContext* context) : m_context(context) { }
    bool contains(const QString& uuid) const;
    void add(const QString& uuid);

private:
    ModelContext* m_context;
};

// How far this library has pulled the account's changes, and when its last complete run ended. Kept in the library's
// store and written in the same transaction as the page (or the run) they come from: a library put back from an
// earlier copy, or emptied, holds no cursor newer than its records, and catches up at its next pull.
class SyncProgress {
public:
    static inline const QString memorySet = QStringLiteral("sync.progress");

    explicit SyncProgress(ModelContext* context) : m_context(context) { }
    // None until a pull has saved a page: the next pull starts from the beginning of the account's changes.
    std::optional<qint64> cursor() const;
    void setCursor(qint64 cursor);
    std::optional<QDateTime> lastSync() const;
    void setLastSync(const QDateTime& time);

private:
    std::optional<qint64> number(const QString& key) const;
    ModelContext* m_context;
};

// The bounds of one run's pull: past either, the run fails and keeps what it applied.
struct SyncPullLimits {
    int pages = 2000;
    qint64 bytes = qint64(512) << 20;
};

// What the engine and the steps of its runs (push, transfers, pull) share. Owned by the engine: a step that
// resumes after a wait asks alive() first, and touches nothing of it when the engine has gone.
struct SyncState {
    // Whether the engine still lives; copied into a step, read after each of its waits.
    class Alive {
    public:
        Alive(QObject* owner, const bool* destroyed) : m_owner(owner), m_destroyed(destroyed) { }
        bool operator()() const { return m_owner && !*m_destroyed; }

    private:
        QPointer<QObject> m_owner;
        const bool* m_destroyed;
    };

    SyncState(QObject* engine, ModelContext* library, qint64 account, const APIClient& client, Settings* store,
        const QString& libraryFolder)
        : owner(engine), context(library), accountID(account), api(client), settings(store), folder(libraryFolder),
          changedContents(library), deletedRecords(library), progress(library)
    {
    }

    static inline const QString encodingError
        = QStringLiteral("Un enregistrement ne peut pas être préparé pour la synchronisation.");

    Alive alive() const { return Alive(owner, &destroyed); }
    QString filesFolder() const;
    void saveIgnoringFailure();

    QObject* owner;
    ModelContext* context;
    qint64 accountID;
    APIClient api;
    Settings* settings;
    QString folder;
    bool destroyed = false;

    SyncPullLimits pullLimits;
    double transferSilence = 180;
    int waitingFiles = 0; // files of this run that wait for the next one
    // By the uuid of their record: contents whose bytes on disk were found to differ from the record's (kept in the
    // library), and the names of those this run passed over.
    SyncChangedContents changedContents;
    QStringList changedFiles;
    // The names of the contents this run found nothing readable for: missing, or no regular file in their place.
    QStringList unreadableFiles;
    // The names of the contents this library lacks and the server does not hold yet: another desk sent their records,
    // not their bytes. Asked for again at each run.
    QStringList awaitedFiles;
    // The refusals of this run that may pass by themselves: the engine tries again after a pause.
    SyncRetry::Setback setback;
    // By the uuid of their record: the digests of contents the server refused for good, not sent again until they
    // change; and the names of those this run passed over.
    QHash<QString, QString> refusedContents;
    QStringList refusedFiles;
    // A stored file or receipt was downloaded into the library: the uuid of its record.
    std::function<void(const QString&)> fileArrived;

    SyncDeletedRecords deletedRecords;
    SyncProgress progress;

    SyncTracked toPush;
    SyncTracked toUpload;
    SyncTracked toDownload;
};

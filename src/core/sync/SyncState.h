#pragma once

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

// Where a file whose bytes differ from its record's lies, its digest in the record, and its size and time of
// change on disk then (size -1: missing).
struct SyncChangedContent {
    QString path;
    QString digest;
    qint64 size = -1;
    QDateTime modified;
    friend bool operator==(const SyncChangedContent&, const SyncChangedContent&) = default;
};

// The uuids of records the account deleted, as this library learnt it (its tombstone accepted, or a deletion
// pulled), newest last. The server keeps whole records and takes the last one pushed: a later version of one of these
// comes from a desk that edited it before it knew, and is deleted again rather than brought back.
class SyncDeletedRecords {
public:
    static constexpr qsizetype kept = 2000;

    explicit SyncDeletedRecords(QStringList uuids = {});
    bool contains(const QString& uuid) const { return m_known.contains(uuid); }
    void add(const QString& uuid);
    const QStringList& uuids() const { return m_uuids; }
    // Changed since takeChanged() was last called.
    bool takeChanged() { return std::exchange(m_changed, false); }

private:
    QStringList m_uuids;
    QSet<QString> m_known;
    bool m_changed = false;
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
        : owner(engine), context(library), accountID(account), api(client), settings(store), folder(libraryFolder)
    {
    }

    static inline const QString encodingError
        = QStringLiteral("Un enregistrement ne peut pas être préparé pour la synchronisation.");

    Alive alive() const { return Alive(owner, &destroyed); }
    QString filesFolder() const { return folder + QStringLiteral("/Files"); }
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
    // By the uuid of their record: contents whose bytes on disk were found to differ from the record's (kept across
    // restarts through changedContentsChanged), and the names of those this run passed over.
    QHash<QString, SyncChangedContent> changedContents;
    QStringList changedFiles;
    std::function<void()> changedContentsChanged;
    // The names of the contents this run found nothing readable for: missing, or no regular file in their place.
    QStringList unreadableFiles;
    // The names of the contents this library lacks and the server does not hold yet: another desk sent their records,
    // not their bytes. Asked for again at each run.
    QStringList awaitedFiles;
    // A stored file or receipt was downloaded into the library: the uuid of its record.
    std::function<void(const QString&)> fileArrived;

    SyncDeletedRecords deletedRecords;

    SyncTracked toPush;
    SyncTracked toUpload;
    SyncTracked toDownload;
};

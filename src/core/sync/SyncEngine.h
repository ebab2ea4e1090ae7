#pragma once

#include "SyncPlan.h"
#include "SyncPull.h"
#include "SyncPush.h"
#include "SyncRetry.h"
#include "SyncState.h"

#include "account/APIClient.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class AuthStore;
class ModelContext;
class Record;
class SecretStore;
class Settings;

// The synchronisation of one account's library with the account server. A run pushes the local changes and
// deletions, uploads the new contents of tune files and receipts, pulls what changed on the server and applies it,
// then downloads the contents still missing. Runs never overlap: a request made during a run gives exactly one more
// run when it ends. The engine alone decides when the desk talks to the account by itself, by one plan (SyncPlan): the
// run tried again after a refusal, the checks of the server's head, the runs after saves and when the network comes
// back. The outcome shows in status(), never as an error to the caller.
//
// The engine works on the library it is given (its records, its "Files" folder and the memories kept in its store), so
// two engines may live in one process. It must be destroyed before its library. Everything runs on the library's
// thread.
class SyncEngine : public QObject {
    Q_OBJECT

public:
    struct Status {
        // offline: the server cannot be reached, or left without answering; slow: it did not answer in time.
        enum class Kind { idle, syncing, offline, slow, failed };
        Kind kind = Kind::idle;
        QString message; // failed only

        static Status idle() { return {Kind::idle, {}}; }
        static Status syncing() { return {Kind::syncing, {}}; }
        static Status offline() { return {Kind::offline, {}}; }
        static Status slow() { return {Kind::slow, {}}; }
        static Status failed(const QString& message) { return {Kind::failed, message}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    // Gives the session token of the next run or check; nothing when signed out.
    using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

    static inline const QString sessionExpired = QStringLiteral("Session expirée");
    static constexpr qsizetype batchSize = SyncPush::batchSize;
    // A pull past its bounds (PullLimits).
    static inline const QString pullLimitMessage = SyncPull::limitMessage;

    // The status of a run that exchanged every record but could not fetch or keep some files.
    static QString waitingMessage(int files);
    // The status of a run that did not send files whose bytes on disk differ from their records' (by their names).
    static QString changedMessage(const QStringList& names);
    // The status of a run that did not send files it found nothing readable for (by their names).
    static QString unreadableMessage(const QStringList& names);
    // What says which files this library lacks while the server does not hold them yet (by their names).
    static QString awaitedMessage(const QStringList& names);
    // The status of a run whose files the server refused for a reason that will not pass (by their names).
    static QString refusedMessage(const QStringList& names);

    // Where a file whose bytes differ from its record's lies, its digest in the record, and its size and time of
    // change on disk then (size -1: missing).
    using ChangedContent = SyncChangedContent;
    // Reads the session token from the secret store; a token that cannot be sent counts as none.
    static TokenProvider secretToken(SecretStore* secrets);

    // The account's library, whose saves ask for a run once the engine has run; settings and the library outlive the
    // engine. The pace is the plan's: its pauses after refusals and its checks of the head.
    SyncEngine(ModelContext& library, qint64 accountID, const APIClient& api, Settings* settings,
        TokenProvider tokenProvider, SyncPlan::Pace pace = {}, QObject* parent = nullptr);
    ~SyncEngine() override;

    Status status() const { return m_status; }
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    // Client intake requests waiting on the server, as the last head check said.
    int pendingRequests() const { return m_pendingRequests; }
    qint64 accountID() const { return m_state.accountID; }
    bool isRunning() const { return m_running; }
    // The library's pull cursor; 0 while it has none (its next pull starts from the beginning).
    qint64 cursor() const;

    // Called after a run that the server refused the session for; queued, since it may end this engine.
    std::function<void()> onUnauthorized;
    void setTokenProvider(TokenProvider provider) { m_tokenProvider = std::move(provider); }
    // The bounds of one run's pull: past either, the run fails and keeps what it applied.
    using PullLimits = SyncPullLimits;
    void setPullLimits(PullLimits limits) { m_state.pullLimits = limits; }
    // The longest silence of a file's transfer, in seconds (scaled like every time-out of the client): a transfer
    // fails only when no byte moved for that long, however long it lasts.
    void setTransferSilence(double seconds) { m_state.transferSilence = seconds; }
    // Multiplies every time-out of the requests sent from now on, the transfers' silence included.
    void setTimeScale(double timeScale) { m_state.api.setTimeScale(timeScale); }
    // The wait of scheduleSoon(); a second unless set.
    void setDebounceDelay(std::chrono::milliseconds delay) { m_debounce.setInterval(delay); }
    // The run planned after such a refusal: when it comes, and the pause it follows; nothing when none is planned.
    std::optional<QDateTime> nextTry() const { return m_plan.nextTry(); }
    std::optional<std::chrono::seconds> retryPause() const { return m_plan.retryPause(); }

    // Runs one synchronisation, or asks for one more at the end of the running one and returns at once.
    QCoro::Task<void> sync();
    // Returns once a run that started after this call has ended (the one it starts, or the one that follows the
    // running one): whether the last run to end by then went through, pull included. False when no token was there
    // or when the engine went meanwhile.
    QCoro::Task<bool> syncAndWait();
    // Asks the server whether anything is waiting and runs sync() when there is, or when the server answers again
    // after a failed run while something made here waits; as the plan allows (SyncPlan). Sends nothing while a run
    // is under way or a run planned after a refusal is still to come.
    QCoro::Task<void> checkRemote();
    // Checks the server's head by itself, each check some seconds after the one before has ended, until stopped.
    void startChecks() { m_plan.startChecks(); }
    void stopChecks() { m_plan.stopChecks(); }
    // Follows the session's view of the network: an answer of the account ends an offline session, and the network
    // coming back asks for a run through the plan. The session must outlive the engine.
    void followSession(AuthStore* auth);
    // Runs sync() after the debounce delay, restarted by each call.
    void scheduleSoon();

    // The records whose current state differs from what was last exchanged and that a push would send; found by
    // hashing every record, whatever the change tracking says.
    QStringList unsentChanges() const;
    // Whether something made here has not reached the account: a change or a deletion not yet accepted, or the
    // content of a file or receipt not yet uploaded. Kept up to date from the changes as they come and from what each
    // run leaves, without looking at the whole library; until a first run has looked, it says yes.
    bool hasUnsent() const { return m_unsent; }
    // The names of the files and receipts this library lacks and the server did not hold yet at the last run that
    // asked for them; asked for again at each check of the server's head until they come.
    const QStringList& awaitedFiles() const { return m_awaitedFiles; }

signals:
    void statusChanged();
    void lastSyncChanged();
    void pendingRequestsChanged(int count);
    void runFinished();
    void unsentChanged();
    void awaitedFilesChanged();
    // A run was planned after a refusal that may pass by itself, or the one planned is no longer needed.
    void nextTryChanged();
    // A run went through, or the server answered a check of its head.
    void serverAnswered();
    // A stored file or receipt was downloaded into the library: the uuid of its record.
    void fileArrived(const QString& uuid);

private:
    // Those who await the end of a run; shared with them, so that they never touch an engine that has gone.
    struct RunWaiters {
        std::vector<std::coroutine_handle<>> handles;
        quint64 finished = 0;
        bool lastWentThrough = false; // the last run to end
        bool ended = false; // the engine is gone
    };
    // Holds no ownership: the waiting coroutine keeps the waiters alive.
    struct RunAwaiter {
        RunWaiters* waiters;
        bool await_ready() const noexcept { return waiters->ended; }
        void await_suspend(std::coroutine_handle<> handle) const { waiters->handles.push_back(handle); }
        void await_resume() const noexcept { }
    };
    void wakeWaiters();

    void track(Record* record);
    void forget(Record* record);
    void setStatus(const Status& status);
    void setUnsent(bool unsent);
    void setAwaitedFiles(const QStringList& names);
    void setPendingRequests(int count);
    void fail(const SyncFailure& failure);
    QCoro::Task<void> checkByPlan();
    void networkReturned();
    void adoptSettingsMemories();
    void adoptSettingsProgress();

    bool changedDuringRun();
    bool uploadWaits() const;
    bool asksAgain() const;
    // Idle, or failed naming the files this run did not send or could not keep.
    Status filesStatus() const;

    SyncState m_state;
    TokenProvider m_tokenProvider;

    Status m_status;
    std::optional<QDateTime> m_lastSync;
    int m_pendingRequests = 0;
    bool m_running = false;
    bool m_started = false; // a run was asked for once
    bool m_rerun = false;
    bool m_checkedIDs = false;
    bool m_unsent = true;
    QStringList m_awaitedFiles;
    std::shared_ptr<RunWaiters> m_waiters = std::make_shared<RunWaiters>();
    QTimer m_debounce;
    SyncPlan m_plan;
    std::optional<QString> m_lastToken; // the session of the last run
    bool m_answering = false; // the session hears of an answer of this engine's
};

#include "SyncEngine.h"

#include "DuplicateUuids.h"
#include "SyncTracking.h"
#include "SyncTransfers.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "billing/PendingNumbering.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

// Long enough for a server that is slow but answers: one that does not answer in time is called slow, not offline.
constexpr double headTimeout = APIClient::accountTimeout;

// Whatever provides the token, one that cannot be sent counts as none.
std::optional<QString> sendable(std::optional<QString> token)
{
    if (token && !APIClient::isSendableToken(*token))
        return std::nullopt;
    return token;
}

// One file is named in the first text; several are counted in the second, which names the first three.
QString filesMessage(const QStringList& names, const QString& one, const QString& several)
{
    if (names.size() == 1)
        return one.arg(names.first());
    constexpr qsizetype named = 3;
    QStringList quoted;
    for (const QString& name : names.first(std::min(named, names.size())))
        quoted.append(QStringLiteral("«\u00A0%1\u00A0»").arg(name));
    return several.arg(names.size())
        .arg(quoted.join(QStringLiteral(", ")) + (names.size() > named ? QStringLiteral(", …") : QString()));
}

bool holdsRecords(const ModelContext& context)
{
    for (int type = 0; type < recordTypeCount; ++type) {
        if (!context.records(RecordType(type)).empty())
            return true;
    }
    return false;
}

// The files this library lacks while the server does not hold them yet.
const QString awaitedOne = QStringLiteral(
    "Le fichier «\u00A0%1\u00A0» n’est pas encore sur le serveur\u00A0: il sera téléchargé dès son arrivée.");
const QString awaitedSeveral = QStringLiteral(
    "%1 fichiers ne sont pas encore sur le serveur (%2)\u00A0: ils seront téléchargés dès leur arrivée.");

// The settings keys where an earlier version kept an account's pull cursor, the end of its last complete run, the
// uuids of records the account deleted and the files found to differ from their records; the first start moves them
// into the library (the cursor only when it may take it, see adoptSettingsProgress) and removes them.
QString cursorKey(qint64 account)
{
    return QStringLiteral("sync.cursor.") + QString::number(account);
}

QString deletedRecordsKey(qint64 account)
{
    return QStringLiteral("sync.deleted.") + QString::number(account);
}

QString changedContentsKey(qint64 account)
{
    return QStringLiteral("sync.changed.") + QString::number(account);
}

QString lastSyncKey(qint64 account)
{
    return QStringLiteral("sync.last.") + QString::number(account);
}

} // namespace

// ---- Creation and state

QString SyncEngine::waitingMessage(int files)
{
    if (files == 1)
        return QStringLiteral("1 fichier en attente de téléchargement, nouvel essai à la prochaine synchronisation.");
    return QStringLiteral("%1 fichiers en attente de téléchargement, nouvel essai à la prochaine synchronisation.")
        .arg(files);
}

QString SyncEngine::changedMessage(const QStringList& names)
{
    return filesMessage(names,
        QStringLiteral("Le fichier «\u00A0%1\u00A0» a été modifié sur le disque depuis son ajout\u00A0: il "
                       "n’est pas envoyé. Ajoutez-le à nouveau pour l’envoyer."),
        QStringLiteral("%1 fichiers ont été modifiés sur le disque depuis leur ajout\u00A0: ils ne sont pas envoyés "
                       "(%2). Ajoutez-les à nouveau pour les envoyer."));
}

QString SyncEngine::unreadableMessage(const QStringList& names)
{
    return filesMessage(names,
        QStringLiteral("Le fichier «\u00A0%1\u00A0» est introuvable sur le disque\u00A0: il n’est pas envoyé. "
                       "Remettez-le à sa place pour l’envoyer."),
        QStringLiteral("%1 fichiers sont introuvables sur le disque\u00A0: ils ne sont pas envoyés (%2). "
                       "Remettez-les à leur place pour les envoyer."));
}

QString SyncEngine::awaitedMessage(const QStringList& names)
{
    return filesMessage(names, awaitedOne, awaitedSeveral);
}

QString SyncEngine::refusedMessage(const QStringList& names)
{
    return filesMessage(names,
        QStringLiteral("Le serveur a refusé le fichier «\u00A0%1\u00A0»\u00A0: il ne sera renvoyé que s’il change."),
        QStringLiteral("Le serveur a refusé %1 fichiers (%2)\u00A0: ils ne seront renvoyés que s’ils changent."));
}

SyncEngine::TokenProvider SyncEngine::secretToken(SecretStore* secrets)
{
    return [secrets]() -> QCoro::Task<std::optional<QString>> {
        if (!secrets)
            co_return std::nullopt;
        const std::optional<QString> token = co_await secrets->read(Keychain::tokenAccount);
        // A token that cannot be sent counts as signed out.
        if (!token || !APIClient::isSendableToken(*token))
            co_return std::nullopt;
        co_return token;
    };
}

SyncEngine::SyncEngine(ModelContext& library, qint64 accountID, const APIClient& api, Settings* settings,
    TokenProvider tokenProvider, SyncPlan::Pace pace, QObject* parent)
    : QObject(parent), m_state(this, &library, accountID, api, settings, library.folder()),
      m_tokenProvider(std::move(tokenProvider)), m_plan(std::move(pace))
{
    ModelContext* context = &library;
    m_state.fileArrived = [this](const QString& uuid) { emit fileArrived(uuid); };
    adoptSettingsMemories();
    m_lastSync = m_state.progress.lastSync();

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(std::chrono::seconds(1));
    // A change made here is something a refusal for good did not see; while a run planned after a refusal is still to
    // come, that run takes it.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_plan.changed();
        if (!m_plan.holds())
            sync();
    });
    connect(&m_plan, &SyncPlan::retryDue, this, [this] { sync(); });
    connect(&m_plan, &SyncPlan::checkDue, this, [this] { checkByPlan(); });
    connect(&m_plan, &SyncPlan::nextTryChanged, this, &SyncEngine::nextTryChanged);
    // Once the engine has run, a save of the library asks for the next run; its own saves during a run ask nothing.
    connect(&library, &ModelContext::saved, this, [this] {
        if (m_started && !m_running)
            scheduleSoon();
    });

    connect(context, &ModelContext::recordChanged, this, &SyncEngine::track);
    connect(context, &ModelContext::recordInserted, this, &SyncEngine::track);
    connect(context, &ModelContext::recordRemoved, this, &SyncEngine::forget);
}

SyncEngine::~SyncEngine()
{
    // Whoever waits for a run hears that none will come.
    m_state.destroyed = true;
    m_waiters->ended = true;
    wakeWaiters();
}

// Resumed from the event loop, never from inside a run's last step or the engine's destruction.
void SyncEngine::wakeWaiters()
{
    for (const std::coroutine_handle<> handle : std::exchange(m_waiters->handles, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

qint64 SyncEngine::cursor() const
{
    return m_state.progress.cursor().value_or(0);
}

// A record changed: it is looked at again by the next push, and by the transfers for files and receipts. A parent's
// uuid is part of its children's hashes, so they are looked at too.
void SyncEngine::track(Record* record)
{
    // Outside a run a change shows at once; a run looks at what changed meanwhile when it ends.
    if (!m_running && !m_unsent && (SyncTracking::isUnsent(*record) || SyncTracking::awaitsUpload(*record)))
        setUnsent(true);
    switch (record->type()) {
    case RecordType::pendingDeletion:
        return;
    case RecordType::client: {
        const auto& client = static_cast<Client&>(*record);
        for (const auto& vehicle : client.vehicles())
            m_state.toPush.records.insert(vehicle.get());
        for (const auto& document : client.documents())
            m_state.toPush.records.insert(document.get());
        break;
    }
    case RecordType::vehicle: {
        const auto& vehicle = static_cast<Vehicle&>(*record);
        for (const auto& job : vehicle.jobs())
            m_state.toPush.records.insert(job.get());
        for (const auto& file : vehicle.files())
            m_state.toPush.records.insert(file.get());
        break;
    }
    case RecordType::job:
        for (const auto& file : static_cast<Job&>(*record).files())
            m_state.toPush.records.insert(file.get());
        break;
    case RecordType::tuneFile:
    case RecordType::expense:
        m_state.toUpload.records.insert(record);
        m_state.toDownload.records.insert(record);
        break;
    default:
        break;
    }
    m_state.toPush.records.insert(record);
}

// What an earlier version kept in the settings moves into the library once; the keys go only once the library has
// saved it, so that a failed save finds them again at the next start.
void SyncEngine::adoptSettingsMemories()
{
    const QString deletedKey = deletedRecordsKey(m_state.accountID);
    const QString changedKey = changedContentsKey(m_state.accountID);
    const QString progressKeys[] = {cursorKey(m_state.accountID), lastSyncKey(m_state.accountID)};
    if (!m_state.settings->contains(deletedKey) && !m_state.settings->contains(changedKey)
        && !m_state.settings->contains(progressKeys[0]) && !m_state.settings->contains(progressKeys[1]))
        return;
    adoptSettingsProgress();
    for (const QString& uuid : m_state.settings->value(deletedKey).toStringList())
        m_state.deletedRecords.add(uuid);
    const QVariantMap stored = m_state.settings->value(changedKey).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        const QVariant time = entry.value(QStringLiteral("modified"));
        const QDateTime modified
            = time.isValid() ? QDateTime::fromMSecsSinceEpoch(time.toLongLong(), Qt::UTC) : QDateTime();
        m_state.changedContents.insert(it.key(),
            {entry.value(QStringLiteral("path")).toString(), entry.value(QStringLiteral("digest")).toString(),
                entry.value(QStringLiteral("size"), -1).toLongLong(), modified});
    }
    if (!m_state.context->save())
        return;
    m_state.settings->remove(deletedKey);
    m_state.settings->remove(changedKey);
    for (const QString& key : progressKeys)
        m_state.settings->remove(key);
}

// The settings' cursor speaks of whatever library was there when it was written, which may not be this one: a copy
// put back from a backup, or a folder emptied since, would never receive what lies before it. It is taken only by a
// library that has pulled nothing itself yet and holds records, at the one start that moves it out of the settings;
// any later library without a cursor of its own pulls from the start.
void SyncEngine::adoptSettingsProgress()
{
    if (m_state.progress.cursor() || !holdsRecords(*m_state.context))
        return;
    const QVariant cursor = m_state.settings->value(cursorKey(m_state.accountID));
    bool isNumber = false;
    const qint64 value = cursor.toLongLong(&isNumber);
    if (!isNumber || value <= 0)
        return;
    m_state.progress.setCursor(value);
    const QVariant last = m_state.settings->value(lastSyncKey(m_state.accountID));
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid())
        m_state.progress.setLastSync(last.toDateTime());
}

void SyncEngine::forget(Record* record)
{
    m_state.changedContents.remove(record->uuid());
    m_state.toPush.records.erase(record);
    m_state.toUpload.records.erase(record);
    m_state.toDownload.records.erase(record);
}

void SyncEngine::setStatus(const Status& status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void SyncEngine::setUnsent(bool unsent)
{
    if (m_unsent == unsent)
        return;
    m_unsent = unsent;
    emit unsentChanged();
}

void SyncEngine::setAwaitedFiles(const QStringList& names)
{
    if (m_awaitedFiles == names)
        return;
    m_awaitedFiles = names;
    emit awaitedFilesChanged();
}

void SyncEngine::setPendingRequests(int count)
{
    if (m_pendingRequests == count)
        return;
    m_pendingRequests = count;
    emit pendingRequestsChanged(count);
}

void SyncEngine::fail(const SyncFailure& failure)
{
    if (!failure.api) {
        setStatus(Status::failed(failure.message));
        return;
    }
    switch (failure.api->kind) {
    case APIError::Kind::unauthorized: {
        setStatus(Status::failed(sessionExpired));
        // The sign-out ends the scope, and this engine with it: it runs once the run is over.
        if (onUnauthorized)
            QTimer::singleShot(0, this, [action = onUnauthorized] { action(); });
        break;
    }
    case APIError::Kind::network:
        // A server that took the connection but did not answer in time is slow, not out of reach.
        setStatus(failure.api->transport == APIError::Transport::timedOut ? Status::slow() : Status::offline());
        break;
    default:
        setStatus(Status::failed(failure.api->description()));
        break;
    }
}

// ---- Runs

QCoro::Task<void> SyncEngine::sync()
{
    if (m_running) {
        m_rerun = true;
        co_return;
    }
    // Set before the token is awaited, so that two calls never both start a run.
    m_running = true;
    m_started = true;
    // This run takes every change made so far: a debounced request that waits for it has nothing left to do.
    m_debounce.stop();
    QPointer<SyncEngine> self(this);
    const std::optional<QString> token = sendable(co_await m_tokenProvider());
    if (!self || m_state.destroyed)
        co_return;

    m_waiters->lastWentThrough = false;
    if (token) {
        setStatus(Status::syncing());
        // Numbers imported on this machine must be known to the server before anything else; a failure keeps them
        // for the next run and the run goes on.
        (void)co_await PendingNumbering::send(m_state.api, m_state.settings, m_state.accountID, *token);
        if (!self || m_state.destroyed)
            co_return;

        m_state.waitingFiles = 0;
        m_state.setback = {};
        m_plan.runStarted();
        m_lastToken = token;
        m_state.refusedFiles.clear();
        m_state.changedFiles.clear();
        m_state.unreadableFiles.clear();
        m_state.awaitedFiles.clear();
        if (!m_checkedIDs) {
            DuplicateUuids::fix(*m_state.context, m_state.filesFolder());
            m_checkedIDs = true;
        }
        std::optional<SyncFailure> failure;
        using StepFunction = SyncStep (*)(SyncState&, QString);
        const StepFunction before[]
            = {&SyncPush::push, &SyncTransfers::uploadFiles, &SyncTransfers::uploadReceipts, &SyncPull::pull};
        for (const StepFunction step : before) {
            if (failure)
                break;
            failure = co_await step(m_state, *token);
            if (!self || m_state.destroyed)
                co_return;
        }
        if (!failure)
            m_state.saveIgnoringFailure();
        const StepFunction after[] = {&SyncTransfers::downloadFiles, &SyncTransfers::downloadReceipts};
        for (const StepFunction step : after) {
            if (failure)
                break;
            failure = co_await step(m_state, *token);
            if (!self || m_state.destroyed)
                co_return;
        }
        // Known before the status says the run is over, so that the status is never read beside a stale answer.
        const bool pushWaits = changedDuringRun();
        setUnsent(pushWaits || uploadWaits());
        if (failure) {
            fail(*failure);
        } else {
            // Every record went through; files that could not be fetched are tried again by the next run.
            m_lastSync = QDateTime::currentDateTime();
            m_state.progress.setLastSync(*m_lastSync);
            setAwaitedFiles(m_state.awaitedFiles);
            emit lastSyncChanged();
            setStatus(filesStatus());
            m_waiters->lastWentThrough = true;
            emit serverAnswered();
        }
        m_state.saveIgnoringFailure();
        if (failure && failure->api)
            m_state.setback.note(*failure->api);
        m_plan.runEnded(m_state.setback, failure && failure->api && !SyncRetry::passes(*failure->api));
        if (!failure && pushWaits)
            scheduleSoon();
    }

    m_running = false;
    ++m_waiters->finished;
    wakeWaiters();
    emit runFinished();
    if (!self || m_state.destroyed)
        co_return;
    if (m_rerun) {
        m_rerun = false;
        co_await sync();
    }
}

QCoro::Task<bool> SyncEngine::syncAndWait()
{
    // The engine may go meanwhile: only the shared waiters are read after a wait.
    const std::shared_ptr<RunWaiters> waiters = m_waiters;
    const quint64 before = waiters->finished;
    if (!m_running) {
        co_await sync();
        co_return !waiters->ended && waiters->finished > before && waiters->lastWentThrough;
    }
    // The running run ends, then the one asked for here starts and ends.
    m_rerun = true;
    while (!waiters->ended && waiters->finished < before + 2) {
        const RunAwaiter awaiter{waiters.get()};
        co_await awaiter;
    }
    co_return !waiters->ended && waiters->lastWentThrough;
}

QCoro::Task<void> SyncEngine::checkRemote()
{
    if (m_running || m_plan.holds())
        co_return;
    QPointer<SyncEngine> self(this);
    const std::optional<QString> token = sendable(co_await m_tokenProvider());
    if (!self || m_state.destroyed || !token || m_running || m_plan.holds())
        co_return;
    // Another session may send again what the last one was refused.
    if (m_lastToken && token != m_lastToken)
        m_plan.changed();
    const APIResult<QByteArray> reply = co_await m_state.api.raw(QStringLiteral("/api/app/sync/head"),
        QStringLiteral("GET"), std::nullopt, QStringLiteral("application/json"), {}, *token, headTimeout);
    // A run begun meanwhile pulls, and plans after its own refusals: what this check learnt asks for nothing more.
    if (!self || m_state.destroyed || m_running || m_plan.holds())
        co_return;
    if (!reply) {
        const APIError& error = reply.error();
        SyncRetry::Setback setback;
        if (error.kind == APIError::Kind::network)
            setStatus(error.transport == APIError::Transport::timedOut ? Status::slow() : Status::offline());
        else if (setback.note(error))
            m_plan.checkRefused(setback);
        else if (error.kind == APIError::Kind::unauthorized || !m_plan.refusedForGood())
            co_await sync();
        co_return;
    }
    emit serverAnswered();
    if (!self || m_state.destroyed)
        co_return;
    const QJsonDocument document = QJsonDocument::fromJson(reply.value());
    if (!document.isObject()) {
        if (!m_plan.refusedForGood())
            co_await sync();
        co_return;
    }
    const QJsonObject head = document.object();
    const QJsonValue requests = head.value(QStringLiteral("requests"));
    if (requests.isDouble())
        setPendingRequests(int(std::clamp(requests.toDouble(), 0.0, 1e9)));
    const QJsonValue serverCursor = head.value(QStringLiteral("cursor"));
    if (serverCursor.isDouble() && serverCursor.toDouble() <= double(cursor())) {
        if (asksAgain()) {
            co_await sync();
            co_return;
        }
        if (m_status.kind == Status::Kind::offline || m_status.kind == Status::Kind::slow)
            setStatus(Status::idle());
        co_return;
    }
    // A run would send first what the server refused for good.
    if (!m_plan.refusedForGood())
        co_await sync();
}

QCoro::Task<void> SyncEngine::checkByPlan()
{
    QPointer<SyncEngine> self(this);
    co_await checkRemote();
    if (self && !m_state.destroyed)
        m_plan.checkEnded();
}

void SyncEngine::followSession(AuthStore* auth)
{
    if (!auth)
        return;
    connect(this, &SyncEngine::serverAnswered, auth, [this, auth] {
        const QScopedValueRollback answering(m_answering, true);
        auth->serverAnswered();
    });
    connect(auth, &AuthStore::offlineChanged, this, [this](bool offline) {
        // The answer that ended the offline session came from this engine, which needs no other run for it.
        if (!offline && !m_answering)
            networkReturned();
    });
}

// A server that could not be reached may be back: the run planned for it comes now. One that refused keeps its
// planned time, and one that refused for good waits for a change.
void SyncEngine::networkReturned()
{
    if (m_plan.holds() || m_plan.refusedForGood())
        return;
    sync();
}

// Whether a check that finds nothing new to pull runs all the same: the server answers again after a failed run
// while something made here waits, or files this library lacks may have reached the server since (their bytes go
// up without moving the head). A run the server refused waits for the try planned after it, or for a change when
// the refusal will not pass by itself.
bool SyncEngine::asksAgain() const
{
    const bool unanswered = m_status.kind == Status::Kind::offline || m_status.kind == Status::Kind::slow;
    if (m_plan.refusedForGood())
        return false;
    const bool stalled
        = m_status.kind == Status::Kind::failed && !m_plan.retryPlanned() && m_state.refusedFiles.isEmpty();
    return ((unanswered || stalled) && m_unsent) || !m_awaitedFiles.isEmpty();
}

void SyncEngine::scheduleSoon()
{
    m_debounce.start();
}

// Only the contents changed since the last upload pass, and those it left for the next run, are looked at.
bool SyncEngine::uploadWaits() const
{
    if (m_state.toUpload.all)
        return true;
    return std::any_of(m_state.toUpload.records.begin(), m_state.toUpload.records.end(),
        [](Record* record) { return SyncTracking::awaitsUpload(*record); });
}

QStringList SyncEngine::unsentChanges() const
{
    return SyncTracking::unsentChanges(*m_state.context);
}

// Changes made while a run was going (after its push) are saved by the run itself, so no save of the user's asks
// for another push: a run that ends well looks at what was tracked meanwhile (a failed one keeps there what it could
// not send). What is in step with the account is dropped from the tracked set on the way, which spares the next push
// from encoding it again.
bool SyncEngine::changedDuringRun()
{
    if (m_state.toPush.all || !m_state.context->fetch<PendingDeletion>().isEmpty())
        return true;
    for (auto it = m_state.toPush.records.begin(); it != m_state.toPush.records.end();) {
        Record* record = *it;
        if (!record->isDeleted() && SyncTracking::isUnsent(*record))
            return true;
        it = m_state.toPush.records.erase(it);
    }
    return false;
}

SyncEngine::Status SyncEngine::filesStatus() const
{
    QStringList messages;
    if (!m_state.changedFiles.isEmpty())
        messages.append(changedMessage(m_state.changedFiles));
    if (!m_state.unreadableFiles.isEmpty())
        messages.append(unreadableMessage(m_state.unreadableFiles));
    if (!m_state.refusedFiles.isEmpty())
        messages.append(refusedMessage(m_state.refusedFiles));
    if (m_state.waitingFiles > 0)
        messages.append(waitingMessage(m_state.waitingFiles));
    if (messages.isEmpty())
        return Status::idle();
    // The files that are not on the server yet are named beside what failed, as the row names them alone.
    if (!m_state.awaitedFiles.isEmpty())
        messages.append(awaitedMessage(m_state.awaitedFiles));
    return Status::failed(messages.join(u' '));
}

#include "SyncEngine.h"

#include "ContentReader.h"
#include "SyncCoding.h"
#include "SyncPayloads.h"

#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "billing/PendingNumbering.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/DeleteLater.h"
#include "platform/SafeName.h"
#include "platform/SafePath.h"
#include "platform/Settings.h"
#include "platform/Sha256.h"
#include "platform/UuidText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace SyncPayloads;

namespace {

constexpr double headTimeout = 10;
constexpr double pushTimeout = 60;
// A stored name longer than this many characters is cut, keeping its extension; then to what a file system takes.
constexpr qsizetype maxStoredName = 120;

const QString encodingError = QStringLiteral("Un enregistrement ne peut pas être préparé pour la synchronisation.");

struct Outgoing {
    QJsonObject envelope;
    std::function<void()> commit;
    Record* record = nullptr; // none for a tombstone
};

// The kinds' ranks in the order a pull applies them: parents before their children.
int rank(const QJsonObject& record)
{
    static const QHash<QString, int> order{{QStringLiteral("client"), 0}, {QStringLiteral("vehicle"), 1},
        {QStringLiteral("job"), 2}, {QStringLiteral("file"), 3}, {QStringLiteral("profile"), 4},
        {QStringLiteral("document"), 5}, {QStringLiteral("expense"), 6}};
    const QJsonValue type = record.value(QStringLiteral("type"));
    return type.isString() ? order.value(type.toString(), 9) : 9;
}

double revision(const QJsonObject& record)
{
    const QJsonValue value = record.value(QStringLiteral("revision"));
    return value.isDouble() ? value.toDouble() : 0;
}

// The stored name of a pulled file: one safe component made from its original name.
QString storedName(const QString& originalName)
{
    QString name;
    name.reserve(originalName.size());
    for (const QChar c : originalName) {
        const bool unsafe = c == u'/' || c == u':' || c == u'\\' || c.category() == QChar::Other_Control;
        name += unsafe ? QChar(u'_') : c;
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("fichier.bin");
    if (name.size() > maxStoredName) {
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        QString stem = name.left(maxStoredName - extension.size());
        if (stem.back().isHighSurrogate())
            stem.chop(1);
        name = stem + extension;
    }
    return SafeName::fit(name);
}

template <class T> void collectTracked(QList<std::shared_ptr<T>>& into, std::unordered_set<Record*>& records)
{
    for (auto it = records.begin(); it != records.end();) {
        Record* record = *it;
        if (record->type() != T::staticType) {
            ++it;
            continue;
        }
        if (!record->isDeleted())
            into.append(std::static_pointer_cast<T>(record->shared_from_this()));
        it = records.erase(it);
    }
    std::sort(into.begin(), into.end(), [](const auto& a, const auto& b) { return a->rowId() < b->rowId(); });
}

// Only a record still in the context is kept: the context's removal signal has already dropped a deleted one from
// the sets, and the sets hold no ownership, so a deleted record put back would be read after it is freed.
void keepForNextRun(std::unordered_set<Record*>& records, Record& record)
{
    if (!record.isDeleted())
        records.insert(&record);
}

template <class T> std::unordered_map<QString, std::shared_ptr<T>> indexByUuid(const QList<std::shared_ptr<T>>& records)
{
    std::unordered_map<QString, std::shared_ptr<T>> table;
    table.reserve(size_t(records.size()));
    for (const auto& record : records)
        table.emplace(record->uuid(), record);
    return table;
}

template <class T>
std::shared_ptr<T> find(const std::unordered_map<QString, std::shared_ptr<T>>& table, const QString& uuid)
{
    const auto it = table.find(uuid);
    return it == table.end() ? nullptr : it->second;
}

template <class Payload>
bool isDirty(const QString& syncedHash, const std::optional<QString>& parent, const Payload& payload)
{
    if (syncedHash.isEmpty())
        return false;
    const auto bytes = SyncCoding::encode(payload);
    if (!bytes)
        return true;
    return SyncCoding::hash(parent, *bytes) != syncedHash;
}

// What the transfers need of a record that owns a content: tune files, then receipts, which close the pass.
struct FileContent {
    using Owner = TuneFile;
    static constexpr bool endsPass = false;
    static QString digest(const TuneFile& file) { return file.sha256(); }
    static qint64 size(const TuneFile& file) { return file.size(); }
    static QString name(const TuneFile& file) { return file.originalName(); }
    static std::optional<QString> place(const QString& files, const TuneFile& file)
    {
        return file.storedPath().isEmpty() ? std::nullopt : SafePath::storedFile(files, file.storedPath());
    }
};

struct ReceiptContent {
    using Owner = Expense;
    static constexpr bool endsPass = true;
    static QString digest(const Expense& expense) { return expense.receiptSha256(); }
    static qint64 size(const Expense& expense) { return expense.receiptSize(); }
    static QString name(const Expense& expense) { return expense.receiptName(); }
    static std::optional<QString> place(const QString& files, const Expense& expense)
    {
        if (expense.receiptSha256().isEmpty())
            return std::nullopt;
        return SafePath::receiptFile(files, expense.uuid(), expense.receiptName());
    }
};

// Whatever provides the token, one that cannot be sent counts as none.
std::optional<QString> sendable(std::optional<QString> token)
{
    if (token && !APIClient::isSendableToken(*token))
        return std::nullopt;
    return token;
}

std::optional<QString> uuidOf(const std::shared_ptr<Record>& record)
{
    return record ? std::optional<QString>(record->uuid()) : std::nullopt;
}

} // namespace

// ---- Creation and state

QString SyncEngine::cursorKey(qint64 account)
{
    return QStringLiteral("sync.cursor.") + QString::number(account);
}

QString SyncEngine::waitingMessage(int files)
{
    if (files == 1)
        return QStringLiteral("1 fichier en attente de téléchargement, nouvel essai à la prochaine synchronisation.");
    return QStringLiteral("%1 fichiers en attente de téléchargement, nouvel essai à la prochaine synchronisation.")
        .arg(files);
}

QString SyncEngine::changedMessage(const QStringList& names)
{
    if (names.size() == 1)
        return QStringLiteral("Le fichier «\u00A0%1\u00A0» a été modifié sur le disque depuis son ajout\u00A0: il "
                              "n’est pas envoyé. Ajoutez-le à nouveau pour l’envoyer.")
            .arg(names.first());
    constexpr qsizetype named = 3;
    QStringList quoted;
    for (const QString& name : names.first(std::min(named, names.size())))
        quoted.append(QStringLiteral("«\u00A0%1\u00A0»").arg(name));
    return QStringLiteral("%1 fichiers ont été modifiés sur le disque depuis leur ajout\u00A0: ils ne sont pas envoyés "
                          "(%2). Ajoutez-les à nouveau pour les envoyer.")
        .arg(names.size())
        .arg(quoted.join(QStringLiteral(", ")) + (names.size() > named ? QStringLiteral(", …") : QString()));
}

QString SyncEngine::lastSyncKey(qint64 account)
{
    return QStringLiteral("sync.last.") + QString::number(account);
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

SyncEngine::SyncEngine(ModelContext* context, qint64 accountID, const APIClient& api, Settings* settings,
    const QString& libraryFolder, TokenProvider tokenProvider, QObject* parent)
    : QObject(parent), m_context(context), m_accountID(accountID), m_api(api), m_settings(settings),
      m_folder(libraryFolder), m_tokenProvider(std::move(tokenProvider))
{
    const QVariant last = m_settings->value(lastSyncKey(m_accountID));
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid())
        m_lastSync = last.toDateTime();

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(std::chrono::seconds(1));
    connect(&m_debounce, &QTimer::timeout, this, [this] { sync(); });

    connect(m_context, &ModelContext::recordChanged, this, &SyncEngine::track);
    connect(m_context, &ModelContext::recordInserted, this, &SyncEngine::track);
    connect(m_context, &ModelContext::recordRemoved, this, &SyncEngine::forget);
}

SyncEngine::~SyncEngine()
{
    // Whoever waits for a run hears that none will come.
    m_destroyed = true;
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
    return m_settings->value(cursorKey(m_accountID)).toLongLong();
}

QString SyncEngine::filesFolder() const
{
    return m_folder + QStringLiteral("/Files");
}

// A record changed: it is looked at again by the next push, and by the transfers for files and receipts. A parent's
// uuid is part of its children's hashes, so they are looked at too.
void SyncEngine::track(Record* record)
{
    // Outside a run a change shows at once; a run looks at what changed meanwhile when it ends.
    if (!m_running && !m_unsent && (isUnsent(*record) || awaitsUpload(*record)))
        setUnsent(true);
    switch (record->type()) {
    case RecordType::pendingDeletion:
        return;
    case RecordType::client: {
        const auto& client = static_cast<Client&>(*record);
        for (const auto& vehicle : client.vehicles())
            m_toPush.records.insert(vehicle.get());
        for (const auto& document : client.documents())
            m_toPush.records.insert(document.get());
        break;
    }
    case RecordType::vehicle: {
        const auto& vehicle = static_cast<Vehicle&>(*record);
        for (const auto& job : vehicle.jobs())
            m_toPush.records.insert(job.get());
        for (const auto& file : vehicle.files())
            m_toPush.records.insert(file.get());
        break;
    }
    case RecordType::job:
        for (const auto& file : static_cast<Job&>(*record).files())
            m_toPush.records.insert(file.get());
        break;
    case RecordType::tuneFile:
    case RecordType::expense:
        m_toUpload.records.insert(record);
        m_toDownload.records.insert(record);
        break;
    default:
        break;
    }
    m_toPush.records.insert(record);
}

void SyncEngine::forget(Record* record)
{
    m_toPush.records.erase(record);
    m_toUpload.records.erase(record);
    m_toDownload.records.erase(record);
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

void SyncEngine::setPendingRequests(int count)
{
    if (m_pendingRequests == count)
        return;
    m_pendingRequests = count;
    emit pendingRequestsChanged(count);
}

void SyncEngine::saveIgnoringFailure()
{
    if (m_context->hasChanges())
        (void)m_context->save();
}

void SyncEngine::fail(const Failure& failure)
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
        setStatus(Status::offline());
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
    // This run takes every change made so far: a debounced request that waits for it has nothing left to do.
    m_debounce.stop();
    QPointer<SyncEngine> self(this);
    const std::optional<QString> token = sendable(co_await m_tokenProvider());
    if (!self || m_destroyed)
        co_return;

    if (token) {
        setStatus(Status::syncing());
        // Numbers imported on this machine must be known to the server before anything else; a failure keeps them
        // for the next run and the run goes on.
        (void)co_await PendingNumbering::send(m_api, m_settings, m_accountID, *token);
        if (!self || m_destroyed)
            co_return;

        m_waitingFiles = 0;
        m_changedFiles.clear();
        std::optional<Failure> failure;
        if (!m_checkedIDs) {
            failure = fixDuplicateIDs();
            if (!failure)
                m_checkedIDs = true;
        }
        using StepFunction = Step (SyncEngine::*)(QString);
        const StepFunction before[] = {&SyncEngine::push, &SyncEngine::upload<FileContent>,
            &SyncEngine::upload<ReceiptContent>, &SyncEngine::pull};
        for (const StepFunction step : before) {
            if (failure)
                break;
            failure = co_await (this->*step)(*token);
            if (!self || m_destroyed)
                co_return;
        }
        if (!failure)
            saveIgnoringFailure();
        const StepFunction after[] = {&SyncEngine::download<FileContent>, &SyncEngine::download<ReceiptContent>};
        for (const StepFunction step : after) {
            if (failure)
                break;
            failure = co_await (this->*step)(*token);
            if (!self || m_destroyed)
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
            m_settings->setValue(lastSyncKey(m_accountID), *m_lastSync);
            emit lastSyncChanged();
            setStatus(filesStatus());
        }
        saveIgnoringFailure();
        if (!failure && pushWaits)
            scheduleSoon();
    }

    m_running = false;
    ++m_waiters->finished;
    wakeWaiters();
    emit runFinished();
    if (!self || m_destroyed)
        co_return;
    if (m_rerun) {
        m_rerun = false;
        co_await sync();
    }
}

QCoro::Task<void> SyncEngine::syncAndWait()
{
    if (!m_running) {
        co_await sync();
        co_return;
    }
    m_rerun = true;
    // The running run ends, then the one asked for here starts and ends. The engine may go meanwhile: only the
    // shared waiters are read after a wait.
    const std::shared_ptr<RunWaiters> waiters = m_waiters;
    const quint64 target = waiters->finished + 2;
    while (!waiters->ended && waiters->finished < target) {
        const RunAwaiter awaiter{waiters.get()};
        co_await awaiter;
    }
}

QCoro::Task<void> SyncEngine::checkRemote()
{
    if (m_running)
        co_return;
    QPointer<SyncEngine> self(this);
    const std::optional<QString> token = sendable(co_await m_tokenProvider());
    if (!self || m_destroyed || !token || m_running)
        co_return;
    const APIResult<QByteArray> reply = co_await m_api.raw(QStringLiteral("/api/app/sync/head"), QStringLiteral("GET"),
        std::nullopt, QStringLiteral("application/json"), {}, *token, headTimeout);
    if (!self || m_destroyed)
        co_return;
    if (!reply) {
        if (reply.error().kind == APIError::Kind::network)
            setStatus(Status::offline());
        else
            co_await sync();
        co_return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply.value());
    if (!document.isObject()) {
        co_await sync();
        co_return;
    }
    const QJsonObject head = document.object();
    const QJsonValue requests = head.value(QStringLiteral("requests"));
    if (requests.isDouble())
        setPendingRequests(int(std::clamp(requests.toDouble(), 0.0, 1e9)));
    const QJsonValue serverCursor = head.value(QStringLiteral("cursor"));
    if (serverCursor.isDouble() && serverCursor.toDouble() <= double(cursor())) {
        // The server answers again after a failed run: what waits here goes now, without anyone asking.
        const bool stalled = m_status.kind == Status::Kind::offline || m_status.kind == Status::Kind::failed;
        if (stalled && m_unsent) {
            co_await sync();
            co_return;
        }
        if (m_status.kind == Status::Kind::offline)
            setStatus(Status::idle());
        co_return;
    }
    co_await sync();
}

void SyncEngine::scheduleSoon()
{
    m_debounce.start();
}

// Whether the record holds a change the account has not received: its payload is not the one last pushed. A record
// the push passes over (a vehicle without its client, a job without its vehicle, a file without its owner) has
// nothing to send.
bool SyncEngine::isUnsent(Record& record)
{
    const auto differs = [](const auto& typed, const std::optional<QString>& parent) {
        const auto bytes = SyncCoding::encode(payload(typed));
        return !bytes || SyncCoding::hash(parent, *bytes) != typed.syncedHash();
    };
    switch (record.type()) {
    case RecordType::client:
        return differs(static_cast<Client&>(record), std::nullopt);
    case RecordType::vehicle: {
        const auto& vehicle = static_cast<Vehicle&>(record);
        return vehicle.client() && differs(vehicle, vehicle.client()->uuid());
    }
    case RecordType::job: {
        const auto& job = static_cast<Job&>(record);
        return job.vehicle() && differs(job, job.vehicle()->uuid());
    }
    case RecordType::tuneFile: {
        const auto& file = static_cast<TuneFile&>(record);
        const std::optional<QString> parent = parentUuid(file);
        return parent && differs(file, parent);
    }
    case RecordType::billingSettings:
        return differs(static_cast<BillingSettings&>(record), std::nullopt);
    case RecordType::billingDocument: {
        const auto& document = static_cast<BillingDocument&>(record);
        return differs(document, uuidOf(document.client()));
    }
    case RecordType::expense:
        return differs(static_cast<Expense&>(record), std::nullopt);
    case RecordType::pendingDeletion:
        return true;
    }
    return false;
}

// Whether the record holds a file's or receipt's content that the account has not received.
bool SyncEngine::awaitsUpload(Record& record)
{
    const auto awaits
        = [](const QString& digest, const QString& uploaded) { return !digest.isEmpty() && digest != uploaded; };
    if (record.isDeleted())
        return false;
    if (record.type() == RecordType::tuneFile) {
        const auto& file = static_cast<TuneFile&>(record);
        return awaits(file.sha256(), file.uploadedSha());
    }
    if (record.type() == RecordType::expense) {
        const auto& expense = static_cast<Expense&>(record);
        return awaits(expense.receiptSha256(), expense.uploadedSha());
    }
    return false;
}

// Only the contents changed since the last upload pass, and those it left for the next run, are looked at.
bool SyncEngine::uploadWaits() const
{
    if (m_toUpload.all)
        return true;
    return std::any_of(
        m_toUpload.records.begin(), m_toUpload.records.end(), [](Record* record) { return awaitsUpload(*record); });
}

QStringList SyncEngine::unsentChanges() const
{
    QStringList unsent;
    const auto check = [&unsent](const auto& records) {
        for (const auto& record : records) {
            if (isUnsent(*record))
                unsent.append(record->uuid());
        }
    };
    check(m_context->fetch<Client>());
    check(m_context->fetch<Vehicle>());
    check(m_context->fetch<Job>());
    check(m_context->fetch<TuneFile>());
    check(m_context->fetch<BillingSettings>());
    check(m_context->fetch<BillingDocument>());
    check(m_context->fetch<Expense>());
    return unsent;
}

// Changes made while a run was going (after its push) are saved by the run itself, so no save of the user's asks
// for another push: a run that ends well looks at what was tracked meanwhile (a failed one keeps there what it could
// not send). What is in step with the account is dropped from the tracked set on the way, which spares the next push
// from encoding it again.
bool SyncEngine::changedDuringRun()
{
    if (m_toPush.all || !m_context->fetch<PendingDeletion>().isEmpty())
        return true;
    for (auto it = m_toPush.records.begin(); it != m_toPush.records.end();) {
        Record* record = *it;
        if (!record->isDeleted() && isUnsent(*record))
            return true;
        it = m_toPush.records.erase(it);
    }
    return false;
}

// ---- Duplicate uuids

std::optional<SyncEngine::Failure> SyncEngine::fixDuplicateIDs()
{
    const auto repair = [](const auto& records, const auto& extra) {
        QSet<QString> seen;
        for (const auto& record : records) {
            if (!seen.contains(record->uuid())) {
                seen.insert(record->uuid());
                continue;
            }
            record->setUuid(UuidText::make());
            record->setSyncedHash(QString());
            extra(*record);
        }
    };
    const auto nothing = [](auto&) {};
    repair(m_context->fetch<Client>(), nothing);
    repair(m_context->fetch<Vehicle>(), nothing);
    repair(m_context->fetch<Job>(), nothing);
    const QString files = filesFolder();
    repair(m_context->fetch<TuneFile>(), [&files](TuneFile& file) {
        file.setUploadedSha(QString());
        // The repeat gets a copy of the stored file in its own folder, so that deleting either one leaves the other's.
        const std::optional<QString> source = SafePath::storedFile(files, file.storedPath());
        const QString name = file.storedPath().section(u'/', 1);
        const std::optional<QString> target = SafePath::storedFile(files, file.uuid() + u'/' + name);
        if (!source || !target || !QFileInfo(*source).isFile())
            return;
        QDir().mkpath(QFileInfo(*target).absolutePath());
        if (QFile::copy(*source, *target))
            file.setStoredPath(file.uuid() + u'/' + name);
    });
    saveIgnoringFailure();
    return std::nullopt;
}

// ---- Push

SyncEngine::Step SyncEngine::push(QString token)
{
    QPointer<SyncEngine> self(this);
    ModelContext& context = *m_context;
    QList<Outgoing> outgoing;

    for (const auto& tombstone : context.fetch<PendingDeletion>()) {
        QJsonObject envelope{{QStringLiteral("type"), tombstone->kind()}, {QStringLiteral("uuid"), tombstone->uuid()},
            {QStringLiteral("deleted"), true}};
        outgoing.append({envelope, [tombstone, &context] {
                             if (!tombstone->isDeleted())
                                 context.remove(tombstone);
                         }});
    }

    bool encodable = true;
    const auto collect = [&](const QString& kind, const auto& records, const auto& parentOf, const auto& sendable) {
        for (const auto& record : records) {
            if (!encodable)
                return;
            if (!sendable(*record))
                continue;
            const std::optional<QString> parent = parentOf(*record);
            const auto bytes = SyncCoding::encode(payload(*record));
            if (!bytes) {
                encodable = false;
                return;
            }
            const QString hash = SyncCoding::hash(parent, *bytes);
            if (hash == record->syncedHash())
                continue;
            QJsonObject envelope{{QStringLiteral("type"), kind}, {QStringLiteral("uuid"), record->uuid()},
                {QStringLiteral("parentUuid"), parent ? QJsonValue(*parent) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("data"), QJsonDocument::fromJson(*bytes).object()}};
            outgoing.append({envelope,
                [record, hash] {
                    if (!record->isDeleted())
                        record->setSyncedHash(hash);
                },
                record.get()});
        }
    };
    const auto take = [&]<class T>(std::type_identity<T>) {
        QList<std::shared_ptr<T>> records;
        if (m_toPush.all)
            records = context.fetch<T>();
        else
            collectTracked(records, m_toPush.records);
        return records;
    };
    const auto always = [](const auto&) { return true; };
    const auto noParent = [](const auto&) { return std::optional<QString>(); };
    collect(QStringLiteral("client"), take(std::type_identity<Client>()), noParent, always);
    collect(
        QStringLiteral("vehicle"), take(std::type_identity<Vehicle>()),
        [](const Vehicle& v) { return uuidOf(v.client()); }, [](const Vehicle& v) { return v.client() != nullptr; });
    collect(
        QStringLiteral("job"), take(std::type_identity<Job>()), [](const Job& j) { return uuidOf(j.vehicle()); },
        [](const Job& j) { return j.vehicle() != nullptr; });
    collect(
        QStringLiteral("file"), take(std::type_identity<TuneFile>()), [](const TuneFile& f) { return parentUuid(f); },
        [](const TuneFile& f) { return parentUuid(f).has_value(); });
    collect(QStringLiteral("profile"), take(std::type_identity<BillingSettings>()), noParent, always);
    collect(
        QStringLiteral("document"), take(std::type_identity<BillingDocument>()),
        [](const BillingDocument& d) { return uuidOf(d.client()); }, always);
    collect(QStringLiteral("expense"), take(std::type_identity<Expense>()), noParent, always);
    m_toPush.records.clear();
    m_toPush.all = false;

    if (!encodable) {
        m_toPush.all = true;
        co_return Failure{std::nullopt, encodingError};
    }

    for (qsizetype start = 0; start < outgoing.size(); start += batchSize) {
        const qsizetype end = std::min(start + batchSize, outgoing.size());
        QJsonArray batch;
        for (qsizetype i = start; i < end; ++i)
            batch.append(outgoing.at(i).envelope);
        const QByteArray body
            = QJsonDocument(QJsonObject{{QStringLiteral("records"), batch}}).toJson(QJsonDocument::Compact);
        const APIResult<QByteArray> reply = co_await m_api.raw(QStringLiteral("/api/app/sync"), QStringLiteral("POST"),
            body, QStringLiteral("application/json"), {}, token, pushTimeout);
        if (!self || m_destroyed)
            co_return Failure{};
        if (!reply) {
            // What was not accepted is looked at again by the next push; a record deleted meanwhile has its
            // tombstone.
            for (qsizetype i = start; i < outgoing.size(); ++i) {
                if (Record* record = outgoing.at(i).record)
                    keepForNextRun(m_toPush.records, *record);
            }
            co_return Failure{reply.error(), {}};
        }
        for (qsizetype i = start; i < end; ++i)
            outgoing.at(i).commit();
        saveIgnoringFailure();
    }
    co_return std::nullopt;
}

// ---- Transfers

namespace {

enum class TransferOutcome { done, skip, stop };

// Uploads pass over a refusal of one content (a server error or 422); downloads only over a server error.
TransferOutcome outcome(const APIError& error, bool upload)
{
    if (error.kind == APIError::Kind::server)
        return TransferOutcome::skip;
    if (upload && error.kind == APIError::Kind::validation)
        return TransferOutcome::skip;
    return TransferOutcome::stop;
}

// What a file on disk looked like when its bytes were found to differ from its record's.
SyncEngine::ChangedContent changedContent(const QString& path, const QString& digest)
{
    const QFileInfo file(path);
    return {path, digest, file.exists() ? file.size() : -1, file.lastModified()};
}

} // namespace

SyncEngine::Status SyncEngine::filesStatus() const
{
    QStringList messages;
    if (!m_changedFiles.isEmpty())
        messages.append(changedMessage(m_changedFiles));
    if (m_waitingFiles > 0)
        messages.append(waitingMessage(m_waitingFiles));
    return messages.isEmpty() ? Status::idle() : Status::failed(messages.join(u' '));
}

template <class Content> SyncEngine::Step SyncEngine::upload(QString token)
{
    using Owner = typename Content::Owner;
    QPointer<SyncEngine> self(this);
    QList<std::shared_ptr<Owner>> owners;
    if (m_toUpload.all)
        owners = m_context->fetch<Owner>();
    else
        collectTracked(owners, m_toUpload.records);
    const QString folder = filesFolder();
    for (qsizetype i = 0; i < owners.size(); ++i) {
        const std::shared_ptr<Owner> owner = owners.at(i);
        const QString digest = Content::digest(*owner);
        if (owner->isDeleted() || digest.isEmpty() || owner->uploadedSha() == digest || owner->syncedHash().isEmpty())
            continue;
        const std::optional<QString> path = Content::place(folder, *owner);
        if (!path)
            continue;
        // A file whose bytes were found to differ from its record's is not read again until the file or the record
        // changes; it is named at every run meanwhile.
        const QString uuid = owner->uuid();
        const auto changed = m_changedContents.constFind(uuid);
        if (changed != m_changedContents.cend() && *changed == changedContent(*path, digest)) {
            m_changedFiles.append(Content::name(*owner));
            keepForNextRun(m_toUpload.records, *owner);
            continue;
        }
        m_changedContents.remove(uuid);
        const std::unique_ptr<ContentReader, DeleteLater> source(
            new ContentReader(*path, Content::size(*owner), digest));
        const auto refuseChanged = [&] {
            m_changedContents.insert(uuid, changedContent(*path, digest));
            m_changedFiles.append(Content::name(*owner));
            keepForNextRun(m_toUpload.records, *owner);
        };
        if (!source->open(QIODevice::ReadOnly)) {
            if (source->changed())
                refuseChanged();
            continue;
        }
        const APIClient::Headers headers{{QByteArrayLiteral("X-Content-SHA256"), digest.toLatin1()}};
        const APIResult<QByteArray> reply = co_await m_api.upload(
            QStringLiteral("/api/app/files/") + APIClient::pathSegment(uuid), QStringLiteral("PUT"), source.get(),
            QStringLiteral("application/octet-stream"), headers, token, m_transferSilence);
        if (!self || m_destroyed)
            co_return Failure{};
        // The request stopped before its last byte: the server received no content.
        if (source->changed()) {
            refuseChanged();
            continue;
        }
        if (!reply) {
            if (outcome(reply.error(), true) == TransferOutcome::stop) {
                for (qsizetype rest = i; rest < owners.size(); ++rest)
                    keepForNextRun(m_toUpload.records, *owners.at(rest));
                co_return Failure{reply.error(), {}};
            }
            keepForNextRun(m_toUpload.records, *owner);
            continue;
        }
        // A server that answered before the whole body went out did not receive the content the digest names.
        if (!source->complete()) {
            keepForNextRun(m_toUpload.records, *owner);
            continue;
        }
        if (!owner->isDeleted())
            owner->setUploadedSha(digest);
        saveIgnoringFailure();
    }
    if (Content::endsPass)
        m_toUpload.all = false;
    co_return std::nullopt;
}

template <class Content> SyncEngine::Step SyncEngine::download(QString token)
{
    using Owner = typename Content::Owner;
    QPointer<SyncEngine> self(this);
    QList<std::shared_ptr<Owner>> owners;
    if (m_toDownload.all)
        owners = m_context->fetch<Owner>();
    else
        collectTracked(owners, m_toDownload.records);
    const QString folder = filesFolder();
    QDir().mkpath(folder);
    // A file that could not be fetched or kept waits for the next run; the others go on.
    const auto wait = [this](const std::shared_ptr<Owner>& owner) {
        keepForNextRun(m_toDownload.records, *owner);
        ++m_waitingFiles;
    };
    for (qsizetype i = 0; i < owners.size(); ++i) {
        const std::shared_ptr<Owner> owner = owners.at(i);
        if (owner->isDeleted())
            continue;
        const std::optional<QString> target = Content::place(folder, *owner);
        if (!target || QFileInfo::exists(*target) || !SafePath::isStrictlyInside(folder, *target))
            continue;
        const QString digest = Content::digest(*owner);
        const qint64 announced = Content::size(*owner);
        // Written beside the target as it arrives, hashed on the way, and put in place only once checked.
        if (!QDir().mkpath(QFileInfo(*target).absolutePath())) {
            wait(owner);
            continue;
        }
        QSaveFile out(*target);
        if (!out.open(QIODevice::WriteOnly)) {
            wait(owner);
            continue;
        }
        Sha256 hash;
        qint64 written = 0;
        const auto sink = [&out, &hash, &written](QByteArrayView piece) {
            hash.add(piece);
            written += piece.size();
            return out.write(piece.data(), piece.size()) == piece.size();
        };
        const APIResult<APIClient::Received> reply
            = co_await m_api.download(QStringLiteral("/api/app/files/") + APIClient::pathSegment(owner->uuid()), token,
                m_transferSilence, announced, sink);
        if (!self || m_destroyed)
            co_return Failure{};
        if (!reply) {
            out.cancelWriting();
            if (outcome(reply.error(), false) == TransferOutcome::stop) {
                for (qsizetype rest = i; rest < owners.size(); ++rest)
                    keepForNextRun(m_toDownload.records, *owners.at(rest));
                co_return Failure{reply.error(), {}};
            }
            wait(owner);
            continue;
        }
        // The record may have changed or gone while the bytes came: they are checked against it as it is now.
        const bool unchanged = Content::place(folder, *owner) == target && Content::digest(*owner) == digest
            && Content::size(*owner) == announced;
        if (owner->isDeleted()) {
            out.cancelWriting();
            continue;
        }
        // Not on the server yet (another machine has sent the record, not its content): asked for again next time.
        if (reply.value() == APIClient::Received::missing) {
            out.cancelWriting();
            keepForNextRun(m_toDownload.records, *owner);
            continue;
        }
        if (reply.value() == APIClient::Received::refused || !unchanged || written != announced || hash.hex() != digest
            || !out.commit()) {
            out.cancelWriting();
            wait(owner);
            continue;
        }
        emit fileArrived(owner->uuid());
        if (!self || m_destroyed)
            co_return Failure{};
    }
    if (Content::endsPass)
        m_toDownload.all = false;
    co_return std::nullopt;
}

// ---- Pull

SyncEngine::Step SyncEngine::pull(QString token)
{
    QPointer<SyncEngine> self(this);
    qint64 current = cursor();
    int pages = 0;
    qint64 bytes = 0;
    // Records whose parent has not come yet: a parent changed after its child comes later in the feed.
    QList<QJsonObject> deferred;
    for (;;) {
        // Past these bounds a feed is not one we can take in one run; what came so far stays applied and saved.
        if (pages >= m_pullLimits.pages || bytes >= m_pullLimits.bytes)
            co_return Failure{std::nullopt, pullLimitMessage};
        const APIResult<QByteArray> reply
            = co_await m_api.raw(QStringLiteral("/api/app/sync?since=") + QString::number(current),
                QStringLiteral("GET"), std::nullopt, QStringLiteral("application/json"), {}, token, pushTimeout);
        if (!self || m_destroyed)
            co_return Failure{};
        if (!reply)
            co_return Failure{reply.error(), {}};
        ++pages;
        bytes += reply.value().size();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.value(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            co_return Failure{APIError::invalidResponse(), {}};
        const QJsonObject page = document.object();
        qint64 next = current;
        const QJsonValue pageCursor = page.value(QStringLiteral("cursor"));
        if (pageCursor.isDouble()) {
            const double value = std::trunc(pageCursor.toDouble());
            next = value >= 9.2e18 || value <= -9.2e18 ? current : pageCursor.toInteger(qint64(value));
        }
        const bool more = page.value(QStringLiteral("hasMore")) == QJsonValue(true);
        // A feed that says there is more without moving on would never end.
        if (more && next <= current)
            co_return Failure{APIError::invalidResponse(), {}};

        QList<QJsonObject> gathered = std::exchange(deferred, {});
        const QJsonValue records = page.value(QStringLiteral("records"));
        if (records.isArray()) {
            const QJsonArray array = records.toArray();
            const bool allObjects
                = std::all_of(array.begin(), array.end(), [](const QJsonValue& value) { return value.isObject(); });
            if (allObjects) {
                for (const QJsonValue& value : array)
                    gathered.append(value.toObject());
            }
        }
        std::stable_sort(gathered.begin(), gathered.end(), [](const QJsonObject& a, const QJsonObject& b) {
            const int rankA = rank(a), rankB = rank(b);
            if (rankA != rankB)
                return rankA < rankB;
            return revision(a) < revision(b);
        });
        if (!gathered.isEmpty()) {
            if (std::optional<Failure> failure = apply(gathered, more ? &deferred : nullptr))
                co_return failure;
        }
        // The cursor moves only once what it covers is saved: a failed save brings the same changes again next time.
        if (m_context->hasChanges()) {
            const Result<void, StoreError> saved = m_context->save();
            if (!saved)
                co_return Failure{std::nullopt, saved.error().message()};
        }
        // Not past a record still waiting for its parent: a later run must bring it again.
        if (deferred.isEmpty())
            m_settings->setValue(cursorKey(m_accountID), next);
        if (!more)
            break;
        current = next;
    }
    co_return std::nullopt;
}

// ---- Applying pulled records

std::optional<SyncEngine::Failure> SyncEngine::apply(const QList<QJsonObject>& pulled, QList<QJsonObject>* deferred)
{
    ModelContext& context = *m_context;
    auto clients = indexByUuid(context.fetch<Client>());
    auto vehicles = indexByUuid(context.fetch<Vehicle>());
    auto jobs = indexByUuid(context.fetch<Job>());
    auto files = indexByUuid(context.fetch<TuneFile>());
    auto documents = indexByUuid(context.fetch<BillingDocument>());
    auto expenses = indexByUuid(context.fetch<Expense>());
    const QList<std::shared_ptr<BillingSettings>> allSettings = context.fetch<BillingSettings>();
    std::shared_ptr<BillingSettings> settings = allSettings.isEmpty() ? nullptr : allSettings.first();
    QSet<QString> pending;
    for (const auto& tombstone : context.fetch<PendingDeletion>())
        pending.insert(tombstone->uuid());

    const QString folder = filesFolder();
    const auto removeStoredFile = [&folder](const TuneFile& file) {
        const qsizetype slash = file.storedPath().indexOf(u'/');
        if (slash < 0)
            return;
        if (const auto stored = SafePath::fileFolder(folder, file.storedPath().left(slash)))
            SafePath::remove(folder, *stored);
    };
    const auto removeReceipt = [&folder](Expense& expense) {
        if (expense.receiptName().isEmpty() && expense.receiptSha256().isEmpty())
            return;
        if (const auto stored = SafePath::receiptFolder(folder, expense.uuid()))
            SafePath::remove(folder, *stored);
        expense.setReceiptName(QString());
        expense.setReceiptSha256(QString());
        expense.setUploadedSha(QString());
        expense.setReceiptSize(0);
    };
    // Stamps an applied record with the hash of its new state, so that the next push does not send it back.
    const auto stamp = [](auto& record, const std::optional<QString>& parent) -> bool {
        const auto bytes = SyncCoding::encode(payload(record));
        if (!bytes)
            return false;
        record.setSyncedHash(SyncCoding::hash(parent, *bytes));
        return true;
    };
    const auto encodingFailure = Failure{std::nullopt, encodingError};

    for (const QJsonObject& record : pulled) {
        const QJsonValue typeValue = record.value(QStringLiteral("type"));
        const QJsonValue uuidValue = record.value(QStringLiteral("uuid"));
        if (!typeValue.isString() || !uuidValue.isString())
            continue;
        const QString type = typeValue.toString();
        const QString uuid = uuidValue.toString();
        if (pending.contains(uuid))
            continue;
        const bool deleted = record.value(QStringLiteral("deleted")) == QJsonValue(true);
        const QJsonValue parentValue = record.value(QStringLiteral("parentUuid"));
        const std::optional<QString> parent
            = parentValue.isString() ? std::optional<QString>(parentValue.toString()) : std::nullopt;
        const QJsonValue data = record.value(QStringLiteral("data"));
        // Their uuids name folders of the library.
        const bool namesFolder = type == u"file" || type == u"expense";
        if (namesFolder && !SafePath::isCanonicalUuid(uuid))
            continue;

        if (type == u"client") {
            const auto client = find(clients, uuid);
            if (deleted) {
                if (!client)
                    continue;
                for (const auto& vehicle : client->vehicles()) {
                    for (const auto& file : vehicle->allFiles())
                        removeStoredFile(*file);
                }
                clients.erase(uuid);
                context.remove(client);
                continue;
            }
            const auto payload = SyncCoding::decode<ClientPayload>(data);
            if (!payload)
                continue;
            std::shared_ptr<Client> target = client;
            if (!target) {
                target = std::make_shared<Client>();
                context.insert(target);
                target->setUuid(uuid);
                clients.emplace(uuid, target);
            }
            if (isDirty(target->syncedHash(), std::nullopt, SyncPayloads::payload(*target)))
                continue;
            SyncPayloads::apply(*target, *payload);
            if (!stamp(*target, std::nullopt))
                return encodingFailure;
        } else if (type == u"vehicle") {
            const auto vehicle = find(vehicles, uuid);
            if (deleted) {
                if (!vehicle)
                    continue;
                for (const auto& file : vehicle->allFiles())
                    removeStoredFile(*file);
                vehicles.erase(uuid);
                context.remove(vehicle);
                continue;
            }
            const auto owner = parent ? find(clients, *parent) : nullptr;
            if (!owner) {
                if (parent && deferred)
                    deferred->append(record);
                continue;
            }
            const auto payload = SyncCoding::decode<VehiclePayload>(data);
            if (!payload)
                continue;
            std::shared_ptr<Vehicle> target = vehicle;
            if (!target) {
                target = std::make_shared<Vehicle>();
                context.insert(target);
                target->setUuid(uuid);
                vehicles.emplace(uuid, target);
            }
            if (isDirty(target->syncedHash(), uuidOf(target->client()), SyncPayloads::payload(*target)))
                continue;
            SyncPayloads::apply(*target, *payload);
            if (target->client() != owner)
                target->setClient(owner);
            if (!stamp(*target, parent))
                return encodingFailure;
        } else if (type == u"job") {
            const auto job = find(jobs, uuid);
            if (deleted) {
                if (!job)
                    continue;
                for (const auto& file : job->files())
                    removeStoredFile(*file);
                jobs.erase(uuid);
                context.remove(job);
                continue;
            }
            const auto owner = parent ? find(vehicles, *parent) : nullptr;
            if (!owner) {
                if (parent && deferred)
                    deferred->append(record);
                continue;
            }
            const auto payload = SyncCoding::decode<JobPayload>(data);
            if (!payload)
                continue;
            std::shared_ptr<Job> target = job;
            if (!target) {
                target = std::make_shared<Job>();
                context.insert(target);
                target->setUuid(uuid);
                jobs.emplace(uuid, target);
            }
            if (isDirty(target->syncedHash(), uuidOf(target->vehicle()), SyncPayloads::payload(*target)))
                continue;
            SyncPayloads::apply(*target, *payload);
            if (target->vehicle() != owner)
                target->setVehicle(owner);
            if (!stamp(*target, parent))
                return encodingFailure;
        } else if (type == u"file") {
            const auto file = find(files, uuid);
            if (deleted) {
                if (!file)
                    continue;
                removeStoredFile(*file);
                files.erase(uuid);
                context.remove(file);
                continue;
            }
            if (!parent)
                continue;
            const auto payload = SyncCoding::decode<TuneFilePayload>(data);
            if (!payload)
                continue;
            std::shared_ptr<Vehicle> ownerVehicle;
            std::shared_ptr<Job> ownerJob;
            if (payload->parentKind == u"vehicle")
                ownerVehicle = find(vehicles, *parent);
            else if (payload->parentKind == u"job")
                ownerJob = find(jobs, *parent);
            if (!ownerVehicle && !ownerJob) {
                if (deferred && (payload->parentKind == u"vehicle" || payload->parentKind == u"job"))
                    deferred->append(record);
                continue;
            }
            std::shared_ptr<TuneFile> target = file;
            if (!target) {
                target = std::make_shared<TuneFile>(FileKind::other, payload->originalName, QString(), 0, QString());
                context.insert(target);
                target->setUuid(uuid);
                files.emplace(uuid, target);
            }
            if (isDirty(target->syncedHash(), parentUuid(*target), SyncPayloads::payload(*target)))
                continue;
            // The same content pulled back (this machine's own push, for one) says nothing of what the server holds:
            // an upload that failed must still be retried.
            const bool sameContent = target->sha256() == payload->sha256 && !target->storedPath().isEmpty();
            if (!sameContent) {
                if (!target->storedPath().isEmpty())
                    removeStoredFile(*target);
                target->setStoredPath(uuid + u'/' + storedName(payload->originalName));
            }
            SyncPayloads::apply(*target, *payload);
            if (!sameContent)
                target->setUploadedSha(payload->sha256);
            if (ownerVehicle && target->vehicle() != ownerVehicle) {
                target->setJob(nullptr);
                target->setVehicle(ownerVehicle);
            } else if (ownerJob && target->job() != ownerJob) {
                target->setVehicle(nullptr);
                target->setJob(ownerJob);
            }
            if (!stamp(*target, parent))
                return encodingFailure;
        } else if (type == u"profile") {
            if (deleted)
                continue;
            const auto payload = SyncCoding::decode<BillingProfilePayload>(data);
            if (!payload)
                continue;
            if (!settings) {
                settings = std::make_shared<BillingSettings>();
                context.insert(settings);
            }
            if (isDirty(settings->syncedHash(), std::nullopt, SyncPayloads::payload(*settings)))
                continue;
            settings->setUuid(uuid);
            SyncPayloads::apply(*settings, *payload);
            if (!stamp(*settings, std::nullopt))
                return encodingFailure;
        } else if (type == u"document") {
            const auto document = find(documents, uuid);
            if (deleted) {
                // A numbered document stays: its number belongs to the accounts.
                if (!document || document->number())
                    continue;
                documents.erase(uuid);
                context.remove(document);
                continue;
            }
            // A client that has not come yet may still come: the document waits for it rather than lose it.
            if (parent && deferred && !find(clients, *parent)) {
                deferred->append(record);
                continue;
            }
            const auto payload = SyncCoding::decode<DocumentPayload>(data);
            if (!payload)
                continue;
            std::shared_ptr<BillingDocument> target = document;
            if (!target) {
                target = std::make_shared<BillingDocument>(DocumentKind::invoice);
                context.insert(target);
                target->setUuid(uuid);
                documents.emplace(uuid, target);
            }
            if (isDirty(target->syncedHash(), uuidOf(target->client()), SyncPayloads::payload(*target)))
                continue;
            SyncPayloads::apply(*target, *payload);
            const auto owner = parent ? find(clients, *parent) : nullptr;
            if (target->client() != owner)
                target->setClient(owner);
            if (!stamp(*target, parent))
                return encodingFailure;
        } else if (type == u"expense") {
            const auto expense = find(expenses, uuid);
            if (deleted) {
                if (!expense)
                    continue;
                removeReceipt(*expense);
                expenses.erase(uuid);
                context.remove(expense);
                continue;
            }
            const auto payload = SyncCoding::decode<ExpensePayload>(data);
            if (!payload)
                continue;
            // Its receipt would be written under that name.
            if (!payload->receiptSha256.isEmpty() && !SafePath::isSafeComponent(payload->receiptName))
                continue;
            std::shared_ptr<Expense> target = expense;
            if (!target) {
                target = std::make_shared<Expense>();
                context.insert(target);
                target->setUuid(uuid);
                expenses.emplace(uuid, target);
            }
            if (isDirty(target->syncedHash(), std::nullopt, SyncPayloads::payload(*target)))
                continue;
            const bool sameReceipt = target->receiptSha256() == payload->receiptSha256;
            if (!sameReceipt && !target->receiptName().isEmpty())
                removeReceipt(*target);
            SyncPayloads::apply(*target, *payload);
            if (!sameReceipt || target->receiptSha256().isEmpty())
                target->setUploadedSha(payload->receiptSha256);
            if (!stamp(*target, std::nullopt))
                return encodingFailure;
        }
    }
    return std::nullopt;
}

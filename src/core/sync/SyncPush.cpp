/*
 * Sends the library's local deletions and changed records to the server in batches of POST
 * requests. push() first gathers everything into one list, tombstones ahead of records, and only
 * then starts waiting on the network. Each entry carries its own commit step, which runs once the
 * server has accepted its batch, so a refused batch leaves its tombstones and stored hashes as
 * they were. What the next run must look at is kept in state.toPush.
 */
#include "SyncPush.h"

#include "SyncRecordKinds.h"
#include "SyncTracking.h"

#include "model/ModelContext.h"
#include "model/PendingDeletion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace SyncPush {

namespace {

constexpr double pushTimeout = 60;

// The commit closure holds a shared pointer to the record or tombstone, which keeps the raw record
// pointer valid as long as the entry exists.
struct Outgoing {
    QJsonObject envelope;
    std::function<void()> commit;
    Record* record = nullptr; // none for a tombstone
};

// The documents named by tombstones that the library holds with a number: no deletion may take them from the account,
// their numbers belong to the accounts.
QSet<QString> keptDocuments(const ModelContext& context, const QList<std::shared_ptr<PendingDeletion>>& tombstones)
{
    using K = SyncRecordKinds::Kind<BillingDocument>;
    QSet<QString> named;
    for (const auto& tombstone : tombstones) {
        if (tombstone->kind() == K::type)
            named.insert(tombstone->uuid());
    }
    QSet<QString> kept;
    // Without a tombstone for a document, the fetch of all documents is spared.
    if (named.isEmpty())
        return kept;
    for (const auto& document : context.fetch<BillingDocument>()) {
        if (named.contains(document->uuid()) && K::outlivesDeletion(*document))
            kept.insert(document->uuid());
    }
    return kept;
}

void addDeletions(SyncState& state, QList<Outgoing>& outgoing)
{
    ModelContext& context = *state.context;
    const QList<std::shared_ptr<PendingDeletion>> tombstones = context.fetch<PendingDeletion>();
    const QSet<QString> kept = keptDocuments(context, tombstones);
    for (const auto& tombstone : tombstones) {
        // A tombstone never goes out over a numbered document the library holds; it is withdrawn.
        if (kept.contains(tombstone->uuid())) {
            context.remove(tombstone);
            continue;
        }
        QJsonObject envelope{{QStringLiteral("type"), tombstone->kind()}, {QStringLiteral("uuid"), tombstone->uuid()},
            {QStringLiteral("deleted"), true}};
        // The tombstone stays in the library until the server has accepted it, so a failed request
        // sends it again. It may have been removed during the wait, hence the isDeleted() test.
        outgoing.append({envelope, [tombstone, &context, &state] {
                             state.deletedRecords.add(tombstone->uuid());
                             if (!tombstone->isDeleted())
                                 context.remove(tombstone);
                         }});
    }
}

// The records of every type whose state differs from the one last exchanged; false when one cannot be encoded.
bool addChanges(SyncState& state, QList<Outgoing>& outgoing)
{
    bool encodable = true;
    SyncRecordKinds::forEach([&]<class T>(std::type_identity<T>) {
        using K = SyncRecordKinds::Kind<T>;
        QList<std::shared_ptr<T>> records;
        if (state.toPush.all)
            records = state.context->fetch<T>();
        else
            SyncTracking::collectTracked(records, state.toPush.records);
        for (const auto& record : records) {
            if (!encodable)
                return;
            if (!K::sendable(*record))
                continue;
            const std::optional<QString> parent = K::parentOf(*record);
            const auto bytes = SyncCoding::encode(SyncPayloads::payload(*record));
            if (!bytes) {
                // The return leaves only the current type; the flag stops the remaining types at
                // their first record.
                encodable = false;
                return;
            }
            // The parent is part of the hash, so a record moved to another parent is sent even
            // when its own fields are unchanged.
            const QString hash = SyncCoding::hash(parent, *bytes);
            if (hash == record->syncedHash())
                continue;
            QJsonObject envelope{{QStringLiteral("type"), K::type}, {QStringLiteral("uuid"), record->uuid()},
                {QStringLiteral("parentUuid"), parent ? QJsonValue(*parent) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("data"), QJsonDocument::fromJson(*bytes).object()}};
            // The hash is the one of the bytes sent, not recomputed on commit: an edit made during
            // the wait still differs from it and goes out with a later push.
            outgoing.append({envelope,
                [record, hash] {
                    if (!record->isDeleted())
                        record->setSyncedHash(hash);
                },
                record.get()});
        }
    });
    return encodable;
}

} // namespace

SyncStep push(SyncState& state, QString token)
{
    const SyncState::Alive alive = state.alive();
    QList<Outgoing> outgoing;
    addDeletions(state, outgoing);
    const bool encodable = addChanges(state, outgoing);
    // Emptied before the first wait, so that what is tracked while a request is under way stays
    // for the next run.
    state.toPush.records.clear();
    state.toPush.all = false;

    if (!encodable) {
        // The tracked records were just cleared, so the next push has to compare the whole
        // library.
        state.toPush.all = true;
        co_return SyncFailure{std::nullopt, SyncState::encodingError};
    }

    // With a batchSize of 100, 250 entries would go as 0–99, 100–199 and 200–249.
    for (qsizetype start = 0; start < outgoing.size(); start += batchSize) {
        const qsizetype end = std::min(start + batchSize, outgoing.size());
        QJsonArray batch;
        for (qsizetype i = start; i < end; ++i)
            batch.append(outgoing.at(i).envelope);
        const QByteArray body
            = QJsonDocument(QJsonObject{{QStringLiteral("records"), batch}}).toJson(QJsonDocument::Compact);
        const APIResult<QByteArray> reply = co_await state.api.raw(QStringLiteral("/api/app/sync"),
            QStringLiteral("POST"), body, QStringLiteral("application/json"), {}, token, pushTimeout);
        // Checked before anything else after the wait, as state is held by reference and may no
        // longer be usable.
        if (!alive())
            co_return SyncFailure{};
        if (!reply) {
            // What was not accepted is looked at again by the next push; a record deleted meanwhile has its
            // tombstone.
            for (qsizetype i = start; i < outgoing.size(); ++i) {
                if (Record* record = outgoing.at(i).record)
                    SyncTracking::keepForNextRun(state.toPush.records, *record);
            }
            co_return SyncFailure{reply.error(), {}};
        }
        for (qsizetype i = start; i < end; ++i)
            outgoing.at(i).commit();
        // Saved after each batch, so a later refusal does not undo what was already accepted.
        state.saveIgnoringFailure();
    }
    co_return std::nullopt;
}

} // namespace SyncPush

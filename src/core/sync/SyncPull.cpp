#include "SyncPull.h"

#include "SyncApply.h"
#include "SyncRecordKinds.h"

#include "model/ModelContext.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace SyncPull {

namespace {

constexpr double pullTimeout = 60;

int rank(const QJsonObject& record)
{
    const QJsonValue type = record.value(QStringLiteral("type"));
    return type.isString() ? SyncRecordKinds::rank(type.toString()) : SyncRecordKinds::rank(QString());
}

double revision(const QJsonObject& record)
{
    const QJsonValue value = record.value(QStringLiteral("revision"));
    return value.isDouble() ? value.toDouble() : 0;
}

} // namespace

SyncStep pull(SyncState& state, QString token)
{
    const SyncState::Alive alive = state.alive();
    qint64 current = state.progress.cursor().value_or(0);
    int pages = 0;
    qint64 bytes = 0;
    // Records whose parent has not come yet: a parent changed after its child comes later in the feed.
    QList<QJsonObject> deferred;
    for (;;) {
        // Past these bounds a feed is not one we can take in one run; what came so far stays applied and saved.
        if (pages >= state.pullLimits.pages || bytes >= state.pullLimits.bytes)
            co_return SyncFailure{std::nullopt, limitMessage};
        const APIResult<QByteArray> reply
            = co_await state.api.raw(QStringLiteral("/api/app/sync?since=") + QString::number(current),
                QStringLiteral("GET"), std::nullopt, QStringLiteral("application/json"), {}, token, pullTimeout);
        if (!alive())
            co_return SyncFailure{};
        if (!reply)
            co_return SyncFailure{reply.error(), {}};
        ++pages;
        bytes += reply.value().size();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.value(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            co_return SyncFailure{APIError::invalidResponse(), {}};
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
            co_return SyncFailure{APIError::invalidResponse(), {}};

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
            const std::optional<QString> failure = SyncApply::apply(
                *state.context, state.filesFolder(), gathered, more ? &deferred : nullptr, state.deletedRecords);
            if (failure)
                co_return SyncFailure{std::nullopt, *failure};
        }
        // Not past a record still waiting for its parent: a later run must bring it again. The cursor is saved with
        // what it covers, or not at all: a failed save brings the same changes again next time.
        if (deferred.isEmpty())
            state.progress.setCursor(next);
        if (state.context->hasChanges()) {
            const Result<void, StoreError> saved = state.context->save();
            if (!saved)
                co_return SyncFailure{std::nullopt, saved.error().message()};
        }
        if (!more)
            break;
        current = next;
    }
    co_return std::nullopt;
}

} // namespace SyncPull

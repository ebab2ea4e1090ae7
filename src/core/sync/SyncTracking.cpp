/*
 * Works out what still has to go up to the account by comparing a record's present state with what
 * was noted at the last exchange. Changes to records are judged by their state hash, through the
 * kinds SyncRecordKinds lists; contents of files and receipts are judged by their digest.
 */
#include "SyncTracking.h"

#include "SyncRecordKinds.h"

#include "model/ModelContext.h"

namespace SyncTracking {

bool isUnsent(Record& record)
{
    if (record.type() == RecordType::pendingDeletion)
        return true;
    bool unsent = false;
    SyncRecordKinds::forEach([&]<class T>(std::type_identity<T>) {
        // This return only ends the visit of one kind. A record whose type matches no kind leaves
        // unsent false.
        if (record.type() != T::staticType)
            return;
        const auto& typed = static_cast<const T&>(record);
        if (!SyncRecordKinds::Kind<T>::sendable(typed))
            return;
        const std::optional<QString> state = SyncRecordKinds::stateOf(typed);
        // A sendable record without a state counts as unsent, since there is nothing to compare.
        unsent = !state || *state != typed.syncedHash();
    });
    return unsent;
}

std::optional<QString> contentState(const Record& record)
{
    std::optional<QString> state;
    SyncRecordKinds::forEach([&]<class T>(std::type_identity<T>) {
        if (record.type() == T::staticType)
            state = SyncRecordKinds::stateOf(static_cast<const T&>(record));
    });
    return state;
}

bool awaitsUpload(Record& record)
{
    // An empty digest means there is no content to send, whatever was uploaded before.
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

QStringList unsentChanges(const ModelContext& context)
{
    QStringList unsent;
    SyncRecordKinds::forEach([&]<class T>(std::type_identity<T>) {
        for (const auto& record : context.fetch<T>()) {
            if (isUnsent(*record))
                unsent.append(record->uuid());
        }
    });
    return unsent;
}

} // namespace SyncTracking

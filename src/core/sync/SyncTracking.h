#pragma once

#include "model/Record.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

class ModelContext;

// Which records hold something the account has not received, and the sets of records a run looks at again.
namespace SyncTracking {

// Whether the record holds a change the account has not received: its payload is not the one last pushed. A record
// the push passes over (a vehicle without its client, a job without its vehicle, a file without its owner) has
// nothing to send.
bool isUnsent(Record& record);
// The hash of what the record holds as the account would receive it, links included; none for a record that is not
// exchanged. Two equal states mean the same content, whatever the exchange itself noted on the record meanwhile.
std::optional<QString> contentState(const Record& record);
// Whether the record holds a file's or receipt's content that the account has not received.
bool awaitsUpload(Record& record);
// The uuids of the records whose current state differs from what was last exchanged.
QStringList unsentChanges(const ModelContext& context);

// Only a record still in the context is kept: the context's removal signal has already dropped a deleted one from
// the sets, and the sets hold no ownership, so a deleted record put back would be read after it is freed.
inline void keepForNextRun(std::unordered_set<Record*>& records, Record& record)
{
    if (!record.isDeleted())
        records.insert(&record);
}

// Takes the records of type T out of the set, in the order of their rows; deleted ones are dropped.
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

} // namespace SyncTracking

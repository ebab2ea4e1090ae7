#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class ModelContext;
class SyncDeletedRecords;

// Applies pulled records to a library, each through the same steps whatever its type: passed over while a local
// deletion of its uuid waits, deleted (with the contents it names under the library's "Files" folder), or decoded,
// found or made, left alone while it holds a change made here and not sent yet, written, hung on its owner and
// stamped with the hash of its new state so that the next push does not send it back.
namespace SyncApply {

// Records whose parent is not in the store yet go to deferred when it is given, else are passed over (and a
// document is applied without its client). files is the library's "Files" folder. A pulled deletion is added to
// deleted; a later version of a record in deleted is not applied, and its deletion is sent again. A numbered document
// outlives every deletion: pulled deleted, it stays and is sent again; pulled over a deletion made here, it is taken
// back. A numbered invoice whose numbered credit notes add up to more than it records as credited is raised to their
// sum, and sent by the next push. Gives why the records could not all be applied: a record whose new state cannot be
// encoded.
std::optional<QString> apply(ModelContext& context, const QString& files, const QList<QJsonObject>& records,
    QList<QJsonObject>* deferred, SyncDeletedRecords& deleted);

} // namespace SyncApply

/*
 * Walks the clients, vehicles, jobs and tune files in turn, leaves the first holder of each uuid
 * alone and renames the repeats, then saves if the context has changes. Tune files need an extra
 * step, because their stored path starts with a folder of their own.
 */
#include "DuplicateUuids.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/SafePath.h"
#include "platform/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace DuplicateUuids {

void fix(ModelContext& context, const QString& files)
{
    const auto repair = [](const auto& records, const auto& extra) {
        // Starts empty for each type, so a client and a job with the same uuid are both left
        // alone.
        QSet<QString> seen;
        for (const auto& record : records) {
            if (!seen.contains(record->uuid())) {
                seen.insert(record->uuid());
                continue;
            }
            // Must come before extra(), which builds the new folder's path from the fresh uuid.
            record->setUuid(UuidText::make());
            record->setSyncedHash(QString());
            extra(*record);
        }
    };
    const auto nothing = [](auto&) {};
    repair(context.fetch<Client>(), nothing);
    repair(context.fetch<Vehicle>(), nothing);
    repair(context.fetch<Job>(), nothing);
    repair(context.fetch<TuneFile>(), [&files](TuneFile& file) {
        file.setUploadedSha(QString());
        // The repeat gets a copy of the stored file in its own folder, so that deleting either one leaves the other's.
        const std::optional<QString> source = SafePath::storedFile(files, file.storedPath());
        const QString name = file.storedPath().section(u'/', 1);
        const std::optional<QString> target = SafePath::storedFile(files, file.uuid() + u'/' + name);
        if (!source || !target || !QFileInfo(*source).isFile())
            return;
        QDir().mkpath(QFileInfo(*target).absolutePath());
        // QFile::copy() never overwrites an existing target. When it fails, the record keeps its
        // old path.
        if (QFile::copy(*source, *target))
            file.setStoredPath(file.uuid() + u'/' + name);
    });
    if (context.hasChanges())
        (void)context.save();
}

} // namespace DuplicateUuids

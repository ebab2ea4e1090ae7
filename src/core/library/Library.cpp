/*
 * Deletes records together with their stored files and notes each deletion for the
 * synchronisation. A remove function first checks that the record lives in the given context, then
 * inserts the tombstones, clears the files on disk where the record has some, and takes the record
 * out of the context last. That order matters, because the uuids and the lists of dependants are
 * read from the record while it is still in place. Billing documents and clients have further
 * conditions under which the call does nothing.
 */
#include "Library.h"

#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/DocumentValidations.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <algorithm>

namespace Library {

namespace {

// Accepts a null record and answers false for it, so callers may follow the pointer once this has
// returned true.
template <class T> bool belongsTo(const std::shared_ptr<T>& record, const ModelContext& context)
{
    return record && record->modelContext() == &context;
}

// Deletions made in the local library never reach a server.
void tombstone(const QString& kind, const QString& uuid, ModelContext& context)
{
    if (FileStore::isLocal(context))
        return;
    context.insert(std::make_shared<PendingDeletion>(kind, uuid));
}

void tombstones(const Job& job, ModelContext& context)
{
    tombstone(QStringLiteral("job"), job.uuid(), context);
    for (const auto& file : job.files())
        tombstone(QStringLiteral("file"), file->uuid(), context);
}

void tombstones(const Vehicle& vehicle, ModelContext& context)
{
    tombstone(QStringLiteral("vehicle"), vehicle.uuid(), context);
    for (const auto& file : vehicle.files())
        tombstone(QStringLiteral("file"), file->uuid(), context);
    // Each job adds its own files, so a vehicle with 2 files and one job with 3 files leaves 1 + 2
    // + 1 + 3 = 7 tombstones.
    for (const auto& job : vehicle.jobs())
        tombstones(*job, context);
}

void removeStoredFiles(const QList<std::shared_ptr<TuneFile>>& files, const ModelContext& context)
{
    // Read once for the whole list, since each read also creates the folder.
    const QString folder = FileStore::filesFolder(context);
    for (const auto& file : files)
        FileStore::removeStoredFile(*file, folder);
}

} // namespace

void remove(const std::shared_ptr<TuneFile>& file, ModelContext& context)
{
    if (!belongsTo(file, context))
        return;
    tombstone(QStringLiteral("file"), file->uuid(), context);
    FileStore::removeStoredFile(*file, FileStore::filesFolder(context));
    context.remove(file);
}

void remove(const std::shared_ptr<Job>& job, ModelContext& context)
{
    if (!belongsTo(job, context))
        return;
    tombstones(*job, context);
    removeStoredFiles(job->files(), context);
    context.remove(job);
}

void remove(const std::shared_ptr<Vehicle>& vehicle, ModelContext& context)
{
    if (!belongsTo(vehicle, context))
        return;
    tombstones(*vehicle, context);
    removeStoredFiles(vehicle->allFiles(), context);
    context.remove(vehicle);
}

void remove(const std::shared_ptr<Expense>& expense, ModelContext& context)
{
    if (!belongsTo(expense, context))
        return;
    tombstone(QStringLiteral("expense"), expense->uuid(), context);
    // Also clears the receipt fields of the expense, so it runs while the record is still in the
    // context.
    FileStore::removeReceipt(*expense, FileStore::filesFolder(context));
    context.remove(expense);
}

// A document waiting for its number is left alone: the validation finds it again after the wait.
bool isUntouchable(const BillingDocument& document)
{
    return document.number().has_value() || DocumentValidations::isUnderWay(document);
}

void remove(const std::shared_ptr<BillingDocument>& document, ModelContext& context)
{
    // belongsTo must come first: it rules out a null document before isUntouchable follows the
    // pointer.
    if (!belongsTo(document, context) || isUntouchable(*document))
        return;
    tombstone(QStringLiteral("document"), document->uuid(), context);
    context.remove(document);
}

void remove(const std::shared_ptr<Client>& client, ModelContext& context)
{
    if (!belongsTo(client, context) || client->hasIssuedDocuments())
        return;
    // A copy of the list, so that removing documents in the loop below cannot disturb the
    // iteration.
    const auto documents = client->documents();
    // Checked over all documents before anything is deleted, so a client with a single validation
    // under way stays whole instead of losing its other drafts.
    if (std::any_of(documents.begin(), documents.end(),
            [](const auto& document) { return DocumentValidations::isUnderWay(*document); }))
        return;
    for (const auto& document : documents) {
        if (document->number().has_value())
            continue;
        tombstone(QStringLiteral("document"), document->uuid(), context);
        context.remove(document);
    }
    tombstone(QStringLiteral("client"), client->uuid(), context);
    // The files of all vehicles are gathered before the client is removed, while its vehicles can
    // still be reached through it.
    QList<std::shared_ptr<TuneFile>> files;
    for (const auto& vehicle : client->vehicles()) {
        tombstones(*vehicle, context);
        files.append(vehicle->allFiles());
    }
    removeStoredFiles(files, context);
    context.remove(client);
}

} // namespace Library

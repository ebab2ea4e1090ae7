/*
 * Finds the vehicles and jobs that hold a file of kind original with the same digest as one of the
 * owner's, and the modified files beside such a match. Both forms of matches collect the owner's
 * digests first and end in placesOf; they differ in where the candidates come from, a list handed
 * in or the context's digest index. The texts for a match and for the count are made at the end.
 */
#include "KnownStockRead.h"

#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/LocaleFormat.h"

#include <QSet>

#include <algorithm>

namespace KnownStockRead {

namespace {

// The file pointers serve only to recognise the owner's files and are not followed.
struct OwnStockReads {
    QList<DigestText> digests;
    QSet<const TuneFile*> files; // all of the owner's files, every kind
};

OwnStockReads ownStockReads(const FileOwner& owner)
{
    OwnStockReads own;
    for (const auto& file : owner.files()) {
        own.files.insert(file.get());
        // Each digest is kept once, so the index is not asked twice for the same files.
        if (file->kind() == FileKind::original && !own.digests.contains(file->digest()))
            own.digests.append(file->digest());
    }
    return own;
}

// Of the candidates, in their order, the other places' stock reads whose digest is one of the owner's: one per
// place, newest first.
QList<std::shared_ptr<TuneFile>> placesOf(const OwnStockReads& own, const QList<std::shared_ptr<TuneFile>>& candidates)
{
    QList<std::shared_ptr<TuneFile>> found;
    QSet<const Vehicle*> vehicles;
    QSet<const Job*> jobs;
    for (const auto& file : candidates) {
        // The owner's files are left out by identity, since their digests are the very ones looked
        // for.
        if (file->kind() != FileKind::original || !own.digests.contains(file->digest())
            || own.files.contains(file.get()))
            continue;
        // The vehicle goes before the job, and a file on neither is dropped. The first candidate
        // of a place stands for it: of two matching files on one vehicle, the earlier in
        // candidates is kept even when the other was added later.
        if (const auto vehicle = file->vehicle()) {
            if (!vehicles.contains(vehicle.get())) {
                vehicles.insert(vehicle.get());
                found.append(file);
            }
        } else if (const auto job = file->job()) {
            if (!jobs.contains(job.get())) {
                jobs.insert(job.get());
                found.append(file);
            }
        }
    }
    // Sorting comes after the choice per place, so it orders the places without changing which
    // file stands for each.
    std::stable_sort(
        found.begin(), found.end(), [](const auto& a, const auto& b) { return a->addedAt() > b->addedAt(); });
    return found;
}

} // namespace

QList<std::shared_ptr<TuneFile>> matches(const FileOwner& owner, const QList<std::shared_ptr<TuneFile>>& allFiles)
{
    const OwnStockReads own = ownStockReads(owner);
    if (own.digests.isEmpty())
        return {};
    return placesOf(own, allFiles);
}

QList<std::shared_ptr<TuneFile>> matches(const FileOwner& owner, const ModelContext& context)
{
    const OwnStockReads own = ownStockReads(owner);
    if (own.digests.isEmpty())
        return {};
    QList<std::shared_ptr<TuneFile>> candidates;
    // The files come grouped by digest, so they need sorting before placesOf, which depends on the
    // order of its candidates.
    for (const DigestText& digest : own.digests)
        candidates.append(context.fileDigests().filesWith(digest));
    // The store's order, which is that of the row ids.
    std::sort(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a->rowId() < b->rowId(); });
    return placesOf(own, candidates);
}

QList<std::shared_ptr<TuneFile>> reusable(const FileOwner& owner, const TuneFile& match)
{
    QSet<QString> held;
    for (const auto& file : owner.files(FileKind::modified))
        held.insert(file->sha256());
    QList<std::shared_ptr<TuneFile>> offered;
    for (const auto& file : TuneFile::ofKind(match.siblings(), FileKind::modified)) {
        if (!held.contains(file->sha256()))
            offered.append(file);
    }
    return offered;
}

QString heading(qsizetype matchCount)
{
    return QStringLiteral("Fichier d'origine déjà connu — trouvé ")
        + LocaleFormat::wholeNumber(matchCount, LocaleFormat::Grouping::locale)
        + QStringLiteral(" fois ailleurs dans la bibliothèque");
}

QString placeLine(const TuneFile& match)
{
    const auto vehicle = match.ownerVehicle();
    if (!vehicle)
        return QStringLiteral("— · ");
    // A vehicle without a client keeps the separator, with nothing after it.
    const auto client = vehicle->client();
    return vehicle->displayName() + QStringLiteral(" · ") + (client ? client->fullName() : QString());
}

QString detailLine(const TuneFile& match)
{
    // The vehicle is tested first, as in placesOf, so a file with both a vehicle and a job is
    // described by its vehicle.
    if (!match.vehicle()) {
        if (const auto job = match.job())
            return Format::date(job->date(), false) + QStringLiteral(" · ") + job->title();
    }
    return QStringLiteral("Fichiers du véhicule");
}

} // namespace KnownStockRead

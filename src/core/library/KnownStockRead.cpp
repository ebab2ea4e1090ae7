#include "KnownStockRead.h"

#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/LocaleFormat.h"

#include <QSet>

#include <algorithm>

namespace KnownStockRead {

QList<std::shared_ptr<TuneFile>> matches(const FileOwner& owner, const QList<std::shared_ptr<TuneFile>>& allFiles)
{
    const QList<std::shared_ptr<TuneFile>> ownFiles = owner.files();
    QSet<QString> digests;
    for (const auto& file : ownFiles) {
        if (file->kind() == FileKind::original)
            digests.insert(file->sha256());
    }
    if (digests.isEmpty())
        return {};
    QSet<const TuneFile*> own;
    for (const auto& file : ownFiles)
        own.insert(file.get());

    QList<std::shared_ptr<TuneFile>> found;
    QSet<const Vehicle*> vehicles;
    QSet<const Job*> jobs;
    for (const auto& file : allFiles) {
        if (file->kind() != FileKind::original || !digests.contains(file->sha256()) || own.contains(file.get()))
            continue;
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
    std::stable_sort(
        found.begin(), found.end(), [](const auto& a, const auto& b) { return a->addedAt() > b->addedAt(); });
    return found;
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
    const auto client = vehicle->client();
    return vehicle->displayName() + QStringLiteral(" · ") + (client ? client->fullName() : QString());
}

QString detailLine(const TuneFile& match)
{
    if (!match.vehicle()) {
        if (const auto job = match.job())
            return Format::date(job->date(), false) + QStringLiteral(" · ") + job->title();
    }
    return QStringLiteral("Fichiers du véhicule");
}

} // namespace KnownStockRead

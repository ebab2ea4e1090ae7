/*
 * Gives the job list its search, order, filter and row texts. searchText() is the base of both
 * matches(), which tests one job, and the model of makeModel(), so the two look into the same
 * words. The row texts reach the owner through the vehicle, so a job without vehicle shows no
 * owner either. rowText() puts the single texts together again for assistive technology.
 */
#include "JobList.h"

#include "RecordReaders.h"
#include "model/Client.h"
#include "model/FileKindLabel.h"
#include "model/Job.h"
#include "model/RawEnum.h"
#include "model/Vehicle.h"

#include "platform/Format.h"
#include "platform/LocaleFormat.h"
#include "platform/Text.h"

#include <QStringList>

namespace JobList {

QString searchText(const Job& job)
{
    const auto vehicle = job.vehicle();
    const auto owner = vehicle ? vehicle->client() : nullptr;
    // The fields keep this order, and a query may span two neighbours: with stage "Stage 1" and
    // vehicle "Golf", "1 golf" matches.
    return QStringList{job.service(), job.stage(), vehicle ? vehicle->displayName() : QString(),
        vehicle ? vehicle->plate() : QString(), vehicle ? vehicle->vin() : QString(),
        vehicle ? vehicle->ecu() : QString(), owner ? owner->fullName() : QString()}
        .join(u' ');
}

bool matches(const Job& job, std::optional<JobStatus> status, const QString& query)
{
    // The status is compared first, as it costs far less than building and folding the text.
    if (status && job.jobStatus() != *status)
        return false;
    // Line breaks stay part of the query; spaces and tabs at both ends do not.
    const QString needle = Text::trimSpaces(query);
    if (needle.isEmpty())
        return true;
    // Both sides go through the same folding; folding only one would lose matches that differ in
    // case.
    return Text::folded(searchText(job)).contains(Text::folded(needle));
}

// Sorts by the bitwise complement of the moment, as the model sorts upwards: moments 3 and 5
// become -4 and -6, so 5 comes first. Unlike a negation, the complement cannot overflow, not even
// for the smallest value.
std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent)
{
    auto setup
        = RecordListModel::setup<Job>([](const Job& job) { return searchText(job); }, RecordReaders::jobsReading);
    setup.sharedKeys = QStringLiteral("jobList");
    // The complement of the instant puts the newest first.
    setup.sortNumber = [](const Record& record) { return ~static_cast<const Job&>(record).moment(); };
    return std::make_unique<RecordListModel>(context, std::move(setup), parent);
}

void setStatusFilter(RecordListModel& model, std::optional<JobStatus> status)
{
    if (!status) {
        model.setFilter<Job>({});
        return;
    }
    // The status is copied into the lambda, because the model keeps the filter after this call has
    // returned.
    model.setFilter<Job>([wanted = *status](const Job& job) { return job.jobStatus() == wanted; });
}

QString emptyText(bool hasJobs)
{
    // hasJobs tells a list emptied by search or filter from one that has no job to show at all.
    return hasJobs ? QStringLiteral("Aucun résultat")
                   : QStringLiteral("Créez une intervention depuis la fiche d'un client");
}

QString dayText(const Job& job, const QLocale& locale)
{
    // Takes the day from the job's date in that date's own time zone.
    return LocaleFormat::wholeNumber(job.date().date().day(), LocaleFormat::Grouping::none, locale);
}

QString monthText(const Job& job)
{
    return LocaleFormat::shortMonthAndYear(job.date().toMSecsSinceEpoch()).toUpper();
}

QString vehicleName(const Job& job)
{
    const auto vehicle = job.vehicle();
    return vehicle ? vehicle->displayName() : QStringLiteral("—");
}

QString ownerLine(const Job& job)
{
    const auto vehicle = job.vehicle();
    const auto owner = vehicle ? vehicle->client() : nullptr;
    QStringList parts;
    // Owner first, then plate. Without vehicle both are empty and so is the line.
    for (const QString& part :
        {owner ? owner->fullName() : QString(), vehicle ? vehicle->plate().toUpper() : QString()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> priceText(const Job& job)
{
    if (!job.price())
        return std::nullopt;
    return Format::euro(*job.price());
}

QString priceHelp(const Job& job)
{
    return job.paid() ? QStringLiteral("Payé") : QStringLiteral("À payer");
}

QString rowText(const Job& job, bool showVehicle, const QLocale& locale)
{
    QStringList texts{dayText(job, locale) + u' ' + monthText(job)};
    if (showVehicle)
        texts << vehicleName(job) << ownerLine(job);
    // Both file badges are read out for every job, whatever files it has. A missing price becomes
    // an empty text here, while a price of 0 is read as an amount.
    texts << job.title() << fileKindBadge(FileKind::original) << fileKindBadge(FileKind::modified)
          << priceText(job).value_or(QString()) << rawText(job.jobStatus());
    return Text::joinPresent(texts, QStringLiteral(", "));
}

} // namespace JobList

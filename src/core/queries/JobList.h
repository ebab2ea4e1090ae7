#pragma once

#include "RecordListModel.h"
#include "model/JobStatus.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class Job;

// What the job list shows, apart from its widgets: the order of the jobs, the status filter with the search, and
// the texts of a row.
namespace JobList {

// The text a search looks into: service, stage, the vehicle's display name, plate, VIN and ECU and the owner's full
// name, joined by single spaces; what cannot be reached counts as empty, so spaces may double.
QString searchText(const Job& job);
// The list's rule: the job has the chosen status (none lets every status through) and its search text holds the
// query, trimmed of spaces and tabs, as one piece, case and accents aside. A query of blanks keeps every job.
bool matches(const Job& job, std::optional<JobStatus> status, const QString& query);

// The live list over every job of a context, newest first (equal dates in the store's order), searched as matches()
// does; the model keeps each job's folded text and reads it again when the job, its vehicle or the vehicle's owner
// changes.
std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent = nullptr);
// Lets only the jobs of that status through; none lets all through.
void setStatusFilter(RecordListModel& model, std::optional<JobStatus> status);

// What covers an empty list.
QString emptyText(bool hasJobs);

// The row's date block: the day of the month in the given locale's digits, and the abbreviated month with the
// two-digit year in Belgian French, in capitals ("DÉC. 26").
QString dayText(const Job& job, const QLocale& locale);
QString monthText(const Job& job);
// The vehicle's display name, "—" without vehicle.
QString vehicleName(const Job& job);
// The owner's full name and the plate in capitals, the empty ones left out, joined by " · ".
QString ownerLine(const Job& job);
// The price as an amount, none without price (0 is a price).
std::optional<QString> priceText(const Job& job);
// "Payé" or "À payer".
QString priceHelp(const Job& job);
// The row as assistive technology reads it: every text it shows, in reading order (the vehicle lines when shown).
QString rowText(const Job& job, bool showVehicle, const QLocale& locale);

} // namespace JobList

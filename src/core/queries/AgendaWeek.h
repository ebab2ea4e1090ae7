#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class Job;
class ModelContext;

// The calendar rules of the week agenda: weeks run from Monday 00:00 local time to the next Monday 00:00, counted in
// calendar days so that a change of summer time keeps them whole. Texts are Belgian French.
namespace AgendaWeek {

// Monday 00:00 local time of the week that holds the date.
QDateTime startOfWeek(const QDateTime& date);
// The instant n calendar days later, at the same local time; the week unchanged when none can be computed.
QDateTime moved(const QDateTime& week, int days);
// The next week's start: seven calendar days later, or the week itself when that cannot be computed.
QDateTime end(const QDateTime& week);
// The seven days from the week's start, Monday first; a day that cannot be computed is left out.
QList<QDateTime> days(const QDateTime& week);

// The jobs dated at or after the week's start and before its end, in the order given (date ascending).
QList<std::shared_ptr<Job>> jobsOfWeek(const QList<std::shared_ptr<Job>>& jobs, const QDateTime& week);
// The same of every live job of the context, by date, those at the same instant in the store's order, without looking
// at the jobs of other weeks.
QList<std::shared_ptr<Job>> jobsOfWeek(ModelContext& context, const QDateTime& week);
// Those of one local day, in the order given.
QList<std::shared_ptr<Job>> jobsOfDay(const QList<std::shared_ptr<Job>>& jobs, const QDate& day);

// The week's name: "3 – 9 mars 2025", "31 mars – 6 avril 2025", "29 déc. – 4 janvier 2026".
QString title(const QDateTime& week);
// "2 interventions · 1 250,00 € prévus", without the total when it is 0, or "Aucune intervention cette semaine.":
// cancelled jobs are not counted.
QString summary(const QList<std::shared_ptr<Job>>& weekJobs);
// The abbreviated weekday without its dot, in capitals: "LUN".
QString weekdayLabel(const QDateTime& day);
// Whether the locale counts the day as weekend.
bool isWeekend(const QDate& day, const QLocale& locale = QLocale::system());
// "08:30", or nothing for a job at midnight.
std::optional<QString> timeLine(const QDateTime& date);
// The card's help: the stored status, " · " and the price when there is one, " — ouvrir l’intervention".
QString cardHelp(const Job& job);

} // namespace AgendaWeek

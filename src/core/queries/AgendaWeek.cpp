/*
 * Works out local calendar weeks, picks the jobs that fall in them and words the agenda's texts. A
 * week is handed around as its first instant, which startOfWeek() produces; the other functions
 * take it as given and do not move it back to a Monday. Jobs are chosen by comparing instants with
 * the week's two bounds, while days and titles go through local dates.
 */
#include "AgendaWeek.h"

#include "JobsByDate.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "platform/Format.h"
#include "platform/LocaleFormat.h"

namespace AgendaWeek {

namespace {

QString formatted(const QDateTime& date, const QString& pattern)
{
    return LocaleFormat::datePattern(date.toMSecsSinceEpoch(), pattern);
}

// The week's first instant and the next week's. Instants, not local dates: ten years of jobs would each be turned into
// local time to be compared, and the C library looks at the system's zone at each conversion when the zone is not
// named.
std::optional<std::pair<qint64, qint64>> instants(const QDateTime& week)
{
    if (!week.isValid())
        return std::nullopt;
    // When end() cannot compute the next week it returns the week itself, so both bounds are equal
    // and no job lies between them.
    return std::pair(week.toMSecsSinceEpoch(), end(week).toMSecsSinceEpoch());
}

// The upper bound is excluded, so a job at Monday 00:00 belongs to the new week only. The validity
// check keeps out a job without a usable date, whatever its moment.
bool inWeek(const Job& job, const std::pair<qint64, qint64>& bounds)
{
    const qint64 moment = job.moment();
    return moment >= bounds.first && moment < bounds.second && job.date().isValid();
}

} // namespace

// Qt numbers Monday 1 to Sunday 7: a Wednesday goes back 1 - 3 = -2 days, a Sunday 1 - 7 = -6. An
// invalid date comes back unchanged.
QDateTime startOfWeek(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    if (!day.isValid())
        return date;
    // startOfDay() gives the first valid instant of the day, also where midnight falls in a summer-time gap.
    return day.addDays(1 - day.dayOfWeek()).startOfDay();
}

QDateTime moved(const QDateTime& week, int days)
{
    const QDateTime next = week.addDays(days);
    return next.isValid() ? next : week;
}

QDateTime end(const QDateTime& week)
{
    const QDateTime next = week.addDays(7);
    return next.isValid() ? next : week;
}

QList<QDateTime> days(const QDateTime& week)
{
    QList<QDateTime> result;
    for (int i = 0; i < 7; ++i) {
        // Counted from the week's start, not from the day before, so a day left out does not shift
        // those after it.
        const QDateTime day = week.addDays(i);
        if (day.isValid())
            result.append(day);
    }
    return result;
}

QList<std::shared_ptr<Job>> jobsOfWeek(const QList<std::shared_ptr<Job>>& jobs, const QDateTime& week)
{
    QList<std::shared_ptr<Job>> result;
    const std::optional<std::pair<qint64, qint64>> bounds = instants(week);
    for (const auto& job : jobs) {
        if (bounds && inWeek(*job, *bounds))
            result.append(job);
    }
    return result;
}

QList<std::shared_ptr<Job>> jobsOfWeek(ModelContext& context, const QDateTime& week)
{
    const std::optional<std::pair<qint64, qint64>> bounds = instants(week);
    if (!bounds)
        return {};
    return JobsByDate::of(context).between(bounds->first, bounds->second);
}

QList<std::shared_ptr<Job>> jobsOfDay(const QList<std::shared_ptr<Job>>& jobs, const QDate& day)
{
    QList<std::shared_ptr<Job>> result;
    for (const auto& job : jobs) {
        // The local date decides: a job at 23:30 UTC on 3 March is at 00:30 on 4 March in Brussels
        // and belongs to the 4th.
        if (job->date().toLocalTime().date() == day)
            result.append(job);
    }
    return result;
}

QString title(const QDateTime& week)
{
    const QList<QDateTime> shown = days(week);
    // The last day shown, not end(), is compared: the week of 25 August 2025 ends on Sunday the
    // 31st, so the month is written once, though end() is already in September.
    const QDateTime last = shown.isEmpty() ? week : shown.last();
    const QString first = week.toLocalTime().date().month() == last.toLocalTime().date().month()
        ? QString::number(week.toLocalTime().date().day())
        : formatted(week, QStringLiteral("d MMM"));
    return first + QStringLiteral(" \u2013 ") + formatted(last, QStringLiteral("d MMMM yyyy"));
}

QString summary(const QList<std::shared_ptr<Job>>& weekJobs)
{
    qsizetype active = 0;
    double total = 0;
    for (const auto& job : weekJobs) {
        if (job->jobStatus() == JobStatus::cancelled)
            continue;
        ++active;
        // A job without a price still counts as an intervention and adds 0: one at 500 and one
        // unpriced give two interventions and a total of 500.
        total += job->price().value_or(0);
    }
    if (active == 0)
        return QStringLiteral("Aucune intervention cette semaine.");
    QString text = QString::number(active) + QStringLiteral(" intervention");
    if (active >= 2)
        text += QLatin1Char('s');
    if (total > 0)
        text += QStringLiteral(" · ") + Format::euro(total) + QStringLiteral(" prévus");
    return text;
}

QString weekdayLabel(const QDateTime& day)
{
    return formatted(day, QStringLiteral("EEE")).remove(QLatin1Char('.')).toUpper();
}

// QLocale lists the working days, so the weekend is whatever that list lacks.
bool isWeekend(const QDate& day, const QLocale& locale)
{
    return !locale.weekdays().contains(Qt::DayOfWeek(day.dayOfWeek()));
}

std::optional<QString> timeLine(const QDateTime& date)
{
    const QTime time = date.toLocalTime().time();
    // Seconds are ignored, so 00:00:40 counts as midnight too.
    if (time.hour() == 0 && time.minute() == 0)
        return std::nullopt;
    return formatted(date, QStringLiteral("HH:mm"));
}

QString cardHelp(const Job& job)
{
    QString text = job.status();
    // Tests presence, not amount: a price of 0 is shown here, whereas summary() leaves out a total
    // of 0.
    if (job.price())
        text += QStringLiteral(" · ") + Format::euro(*job.price());
    return text + QStringLiteral(" — ouvrir l’intervention");
}

} // namespace AgendaWeek

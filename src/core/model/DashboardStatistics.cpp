/*
 * Works out the dashboard's figures in a single pass over the jobs, made in the constructor.
 * Cancelled jobs drop out first; the others feed the active and unfinished lists, the month and
 * year sums, the twelve monthly amounts and the groupings by brand, service and engine. Each
 * grouping gathers in a hash beside a list of its keys, then becomes rows that finish() ranks and
 * cuts. The static functions stand apart from these figures: they read jobs and file sizes from a
 * context or word a label.
 */
#include "DashboardStatistics.h"

#include "FetchDescriptor.h"
#include "Job.h"
#include "ModelContext.h"
#include "TuneFile.h"
#include "Vehicle.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/Text.h"

#include <QHash>

#include <algorithm>

namespace {

// Numbers months without a gap between years, so that a difference of two indexes is a count of
// months: December 2024 gives 24299, January 2025 gives 24300.
int monthIndex(const QDate& date)
{
    return date.year() * 12 + date.month() - 1;
}

// Sorts by value, largest first; equal values by label, so that a ranking never shuffles between refreshes.
QList<DashboardStatistics::StatRow> finish(QList<DashboardStatistics::StatRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.value != b.value)
            return a.value > b.value;
        return FetchOrder::compareTexts(a.label, b.label) < 0;
    });
    // Cut only once sorted, so that the rows lost are the lowest ranked.
    if (rows.size() > DashboardStatistics::rankingSize)
        rows.resize(DashboardStatistics::rankingSize);
    return rows;
}

QString signedWhole(double value)
{
    // The sign follows the rounded number, so -0.4 reads "+0" and never "-0".
    const qint64 rounded = Rounding::halfAwayFromZero(value);
    return rounded < 0 ? QString::number(rounded) : QStringLiteral("+") + QString::number(rounded);
}

} // namespace

DashboardStatistics::DashboardStatistics(QList<std::shared_ptr<Job>> jobs, const QDateTime& now)
    : m_jobs(std::move(jobs))
{
    const QDate today = now.toLocalTime().date();
    const int currentMonth = monthIndex(today);
    // Going back eleven months makes the current month the last of twelve: in March 2025 the list
    // starts at April 2024.
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    const int firstIndex = monthIndex(firstMonth);
    for (int i = 0; i < 12; ++i)
        m_months.append({QDateTime(firstMonth.addMonths(i), QTime(0, 0)), 0, 0});

    struct Brand {
        QString label;
        int count = 0;
    };
    QHash<QString, Brand> brands;
    // A QHash iterates in no dependable order, so the key lists keep the order of first
    // appearance.
    QStringList brandOrder;
    QHash<QString, double> services;
    QStringList serviceOrder;
    struct Gain {
        int count = 0;
        double gain = 0;
        double percent = 0;
    };
    QHash<QString, Gain> gains;
    QStringList gainOrder;

    for (const auto& job : std::as_const(m_jobs)) {
        const JobStatus status = job->jobStatus();
        if (status == JobStatus::cancelled)
            continue;
        m_active.append(job);
        // Being done is not enough: the job stays listed until it has both its original and its
        // modified side.
        if (status != JobStatus::done || !job->hasOriginal() || !job->hasModified())
            m_toFinish.append(job);

        const QDate date = job->date().date();
        const int index = monthIndex(date);
        // A job without a price adds 0 to the sums but still appears in the lists.
        const double price = job->price().value_or(0);
        if (index == currentMonth) {
            m_thisMonth.append(job);
            m_revenueThisMonth += price;
        }
        // Later months of this year count here, whereas the monthly amounts stop at the current
        // month.
        if (date.year() == today.year())
            m_revenueThisYear += price;
        if (!job->paid())
            m_unpaid += price;
        // Keeps the position below within 0 to 11. An invalid date has year 0 and month 0, hence
        // index -1, and is left out.
        if (index >= firstIndex && index <= currentMonth) {
            auto& month = m_months[index - firstIndex];
            (job->paid() ? month.paid : month.unpaid) += price;
        }
        if (job->price() && *job->price() > 0) {
            if (!services.contains(job->service()))
                serviceOrder.append(job->service());
            services[job->service()] += *job->price();
        }

        const auto vehicle = job->vehicle();
        // Only the brand and gain groupings need a vehicle, so they come last and the sums above
        // include jobs without one.
        if (!vehicle)
            continue;
        const QString brand = Text::trimSpaces(vehicle->brand());
        if (!brand.isEmpty()) {
            // The upper-case key puts "abc" and "ABC" in one group, labelled from the spelling met
            // first.
            const QString key = brand.toUpper();
            auto found = brands.find(key);
            if (found == brands.end()) {
                brandOrder.append(key);
                found = brands.insert(key, {capitalised(brand), 0});
            }
            ++found->count;
        }
        const auto stock = vehicle->stockHP();
        const auto tuned = job->tunedHP();
        // Requiring at least 1 also keeps zero out of the division by the stock power.
        if (stock && *stock >= 1 && tuned && *tuned >= 1) {
            const QString key = vehicle->engine().isEmpty()
                ? vehicle->displayName()
                : Text::trimSpaces(vehicle->brand() + u' ' + vehicle->engine());
            if (!gains.contains(key))
                gainOrder.append(key);
            auto& group = gains[key];
            const double gain = double(*tuned - *stock);
            ++group.count;
            group.gain += gain;
            // Percentages are summed job by job, so that each weighs the same in the mean: 100 to
            // 150 and 200 to 220 give 50 and 10, so 30 %, not the 23 % of the combined powers.
            group.percent += gain / double(*stock) * 100;
        }
    }

    QList<StatRow> rows;
    for (const QString& key : std::as_const(brandOrder)) {
        const Brand& brand = brands.value(key);
        rows.append({brand.label, double(brand.count), QString::number(brand.count)});
    }
    m_topBrands = finish(rows);

    rows.clear();
    for (const QString& service : std::as_const(serviceOrder))
        rows.append({service, services.value(service), Format::euro(services.value(service))});
    m_revenueByService = finish(rows);

    rows.clear();
    for (const QString& key : std::as_const(gainOrder)) {
        const Gain& group = gains.value(key);
        const double meanGain = group.gain / group.count;
        const double meanPercent = group.percent / group.count;
        const QString label
            = group.count == 1 ? key : key + QStringLiteral(" (") + QString::number(group.count) + QStringLiteral(")");
        rows.append({label, meanGain, gainText(meanGain, meanPercent)});
    }
    m_gainByEngine = finish(rows);
}

QList<std::shared_ptr<Job>> DashboardStatistics::newestFirst(const ModelContext& context)
{
    auto jobs = context.fetch<Job>();
    // Jobs of the same date keep the order of the fetch, as the sort is stable.
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->date() > b->date(); });
    return jobs;
}

qint64 DashboardStatistics::storedBytes(const ModelContext& context)
{
    qint64 total = 0;
    for (const auto& file : context.fetch<TuneFile>())
        total = Rounding::saturatingAdd(total, file->size());
    return total;
}

QString DashboardStatistics::capitalised(const QString& text)
{
    // Lowering the whole text first makes "AB-CD EF" into "Ab-cd Ef": only a space or a tab starts
    // a new word.
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == u' ' || c == u'\t') {
            wordStart = true;
        } else if (wordStart) {
            const QString upper = QString(c).toUpper();
            // The upper case can be longer than the letter, as "ß" gives "SS"; the index then
            // moves past the added characters.
            result.replace(i, 1, upper);
            i += upper.size() - 1;
            wordStart = false;
        }
    }
    return result;
}

QString DashboardStatistics::gainText(double meanGain, double meanPercent)
{
    return signedWhole(meanGain) + QStringLiteral(" ch · ") + signedWhole(meanPercent) + QStringLiteral(" %");
}

#include "DashboardStatistics.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/InRuns.h"
#include "platform/Rounding.h"
#include "platform/Text.h"
#include "store/FetchDescriptor.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

// The largest values first; equal values by label, so that a ranking never shuffles between refreshes. Only the
// kept rows are put in order: a ranking of thousands of engines would otherwise compare thousands of labels.
QList<DashboardStatistics::StatRow> finish(QList<DashboardStatistics::StatRow> rows)
{
    const auto kept = std::min(rows.size(), DashboardStatistics::rankingSize);
    std::partial_sort(rows.begin(), rows.begin() + kept, rows.end(), [](const auto& a, const auto& b) {
        if (a.value != b.value)
            return a.value > b.value;
        return FetchOrder::compareTexts(a.label, b.label) < 0;
    });
    rows.resize(kept);
    return rows;
}

QString signedWhole(double value)
{
    const qint64 rounded = Rounding::halfAwayFromZero(value);
    return rounded < 0 ? QString::number(rounded) : QStringLiteral("+") + QString::number(rounded);
}

// The three rankings, counted job by job: jobs by brand, revenue by service, mean power gain by engine. Brands and
// services keep the order their first job came in, so that equal values rank the same way at every refresh.
class Rankings {
public:
    using StatRow = DashboardStatistics::StatRow;

    // jobs: how many will be added, which bounds the count of their vehicles.
    explicit Rankings(qsizetype jobs) { m_vehicleGroups.reserve(jobs); }

    void add(const Job& job)
    {
        addService(job);
        const auto vehicle = job.vehicle();
        if (!vehicle)
            return;
        const Groups groups = groupsOf(*vehicle);
        if (groups.brand >= 0)
            ++m_brands[groups.brand].count;
        addGain(job, *vehicle, m_gains[groups.gain]);
    }

    // Adds what a later run of jobs counted, as if its jobs had been added here one by one.
    void merge(const Rankings& later)
    {
        for (const Brand& brand : later.m_brands) {
            const qsizetype at = m_brandIndex.value(brand.key, m_brands.size());
            if (at == m_brands.size()) {
                m_brandIndex.insert(brand.key, at);
                m_brands.append({brand.key, brand.label, 0});
            }
            m_brands[at].count += brand.count;
        }
        for (const QString& service : later.m_serviceOrder) {
            if (!m_services.contains(service))
                m_serviceOrder.append(service);
            m_services[service] += later.m_services.value(service);
        }
        for (const Gain& gain : later.m_gains) {
            const qsizetype at = m_gainIndex.value(gain.key, m_gains.size());
            if (at == m_gains.size()) {
                m_gainIndex.insert(gain.key, at);
                m_gains.append({gain.key});
            }
            m_gains[at].count += gain.count;
            m_gains[at].gain += gain.gain;
            m_gains[at].percent += gain.percent;
        }
    }

    QList<StatRow> topBrands() const
    {
        QList<StatRow> rows;
        for (const Brand& brand : m_brands)
            rows.append({brand.label, double(brand.count), QString::number(brand.count)});
        return finish(rows);
    }

    QList<StatRow> revenueByService() const
    {
        QList<StatRow> rows;
        for (const QString& service : m_serviceOrder)
            rows.append({service, m_services.value(service), Format::euro(m_services.value(service))});
        return finish(rows);
    }

    QList<StatRow> gainByEngine() const
    {
        QList<StatRow> rows;
        for (const Gain& group : m_gains) {
            if (group.count == 0)
                continue;
            const double meanGain = group.gain / group.count;
            const double meanPercent = group.percent / group.count;
            const QString label = group.count == 1
                ? group.key
                : group.key + QStringLiteral(" (") + QString::number(group.count) + QStringLiteral(")");
            rows.append({label, meanGain, DashboardStatistics::gainText(meanGain, meanPercent)});
        }
        return finish(rows);
    }

private:
    struct Brand {
        QString key; // upper-case
        QString label;
        int count = 0;
    };
    struct Gain {
        QString key;
        int count = 0;
        double gain = 0;
        double percent = 0;
    };
    struct Groups {
        qsizetype brand = -1;
        qsizetype gain = -1;
    };

    void addService(const Job& job)
    {
        if (job.price() && *job.price() > 0) {
            if (!m_services.contains(job.service()))
                m_serviceOrder.append(job.service());
            m_services[job.service()] += *job.price();
        }
    }

    static void addGain(const Job& job, const Vehicle& vehicle, Gain& group)
    {
        const auto stock = vehicle.stockHP();
        const auto tuned = job.tunedHP();
        if (stock && *stock >= 1 && tuned && *tuned >= 1) {
            const double gain = double(*tuned - *stock);
            ++group.count;
            group.gain += gain;
            group.percent += gain / double(*stock) * 100;
        }
    }

    // A vehicle's brand and engine groups are worked out once, at its most recent job, not at every job.
    Groups groupsOf(const Vehicle& vehicle)
    {
        auto found = m_vehicleGroups.constFind(&vehicle);
        if (found != m_vehicleGroups.constEnd())
            return *found;
        Groups groups;
        const QString brand = Text::trimSpaces(vehicle.brand());
        if (!brand.isEmpty()) {
            const QString key = brand.toUpper();
            groups.brand = m_brandIndex.value(key, m_brands.size());
            if (groups.brand == m_brands.size()) {
                m_brandIndex.insert(key, groups.brand);
                m_brands.append({key, DashboardStatistics::capitalised(brand), 0});
            }
        }
        const QString key = vehicle.engine().isEmpty() ? vehicle.displayName()
                                                       : Text::trimSpaces(vehicle.brand() + u' ' + vehicle.engine());
        groups.gain = m_gainIndex.value(key, m_gains.size());
        if (groups.gain == m_gains.size()) {
            m_gainIndex.insert(key, groups.gain);
            m_gains.append({key});
        }
        return *m_vehicleGroups.insert(&vehicle, groups);
    }

    QList<Brand> m_brands; // in the order their first job came
    QHash<QString, qsizetype> m_brandIndex; // by upper-case brand
    QHash<QString, double> m_services;
    QStringList m_serviceOrder;
    QList<Gain> m_gains;
    QHash<QString, qsizetype> m_gainIndex;
    QHash<const Vehicle*, Groups> m_vehicleGroups;
};

// The local bounds of the chart's twelve months and of the current year, as instants: a job belongs to the month
// and year of its local date, so its instant is compared with them instead of working out its local date.
struct Periods {
    std::array<qint64, 13> monthStarts; // the twelfth month ends where the thirteenth would start
    qint64 yearStart;
    qint64 yearEnd;
};

// What one run of jobs adds up; runs are merged in their order.
struct Tally {
    explicit Tally(qsizetype jobs) : rankings(jobs) { }

    void add(const std::shared_ptr<Job>& job, const Periods& periods)
    {
        const JobStatus status = job->jobStatus();
        if (status == JobStatus::cancelled)
            return;
        if (status != JobStatus::done || !job->hasOriginal() || !job->hasModified())
            toFinish.append(job);

        const qint64 moment = job->moment();
        const double price = job->price().value_or(0);
        if (moment >= periods.yearStart && moment < periods.yearEnd)
            revenueThisYear += price;
        if (!job->paid())
            unpaid += price;
        const auto& starts = periods.monthStarts;
        if (moment >= starts.front() && moment < starts.back()) {
            const auto month = size_t(std::upper_bound(starts.begin(), starts.end(), moment) - starts.begin() - 1);
            (job->paid() ? paidByMonth : unpaidByMonth)[month] += price;
            if (month == 11) {
                thisMonth.append(job);
                revenueThisMonth += price;
            }
        }
        rankings.add(*job);
    }

    void merge(Tally&& later)
    {
        toFinish.append(std::move(later.toFinish));
        thisMonth.append(std::move(later.thisMonth));
        revenueThisMonth += later.revenueThisMonth;
        revenueThisYear += later.revenueThisYear;
        unpaid += later.unpaid;
        for (size_t i = 0; i < 12; ++i) {
            paidByMonth[i] += later.paidByMonth[i];
            unpaidByMonth[i] += later.unpaidByMonth[i];
        }
        rankings.merge(later.rankings);
    }

    QList<std::shared_ptr<Job>> toFinish;
    QList<std::shared_ptr<Job>> thisMonth;
    double revenueThisMonth = 0;
    double revenueThisYear = 0;
    double unpaid = 0;
    std::array<double, 12> paidByMonth{};
    std::array<double, 12> unpaidByMonth{};
    Rankings rankings;
};

// A workshop's ten years hold tens of thousands of jobs, each read from memory far from the others: above this many,
// the jobs are read in runs by worker threads.
constexpr size_t jobsPerRun = 4096;

} // namespace

DashboardStatistics::DashboardStatistics(QList<std::shared_ptr<Job>> jobs, const QDateTime& now)
    : m_jobs(std::move(jobs))
{
    const QDate today = now.toLocalTime().date();
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    Periods periods;
    for (int i = 0; i < 12; ++i) {
        const QDate month = firstMonth.addMonths(i);
        m_months.append({QDateTime(month, QTime(0, 0)), 0, 0});
        periods.monthStarts[size_t(i)] = month.startOfDay().toMSecsSinceEpoch();
    }
    periods.monthStarts[12] = firstMonth.addMonths(12).startOfDay().toMSecsSinceEpoch();
    periods.yearStart = QDate(today.year(), 1, 1).startOfDay().toMSecsSinceEpoch();
    periods.yearEnd = QDate(today.year() + 1, 1, 1).startOfDay().toMSecsSinceEpoch();

    // Nothing changes a job while this thread waits for the runs, and each job is read by one run only.
    const size_t count = size_t(m_jobs.size());
    std::vector<Tally> tallies;
    tallies.reserve(runCount(count, jobsPerRun));
    for (size_t first = 0; first < count; first += jobsPerRun)
        tallies.emplace_back(qsizetype(std::min(jobsPerRun, count - first)));
    inRuns(count, jobsPerRun, [this, &tallies, &periods](size_t run, size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            tallies[run].add(m_jobs.at(qsizetype(i)), periods);
    });
    Tally total(0);
    for (Tally& tally : tallies)
        total.merge(std::move(tally));

    m_toFinish = std::move(total.toFinish);
    m_thisMonth = std::move(total.thisMonth);
    m_revenueThisMonth = total.revenueThisMonth;
    m_revenueThisYear = total.revenueThisYear;
    m_unpaid = total.unpaid;
    for (size_t i = 0; i < 12; ++i) {
        m_months[qsizetype(i)].paid = total.paidByMonth[i];
        m_months[qsizetype(i)].unpaid = total.unpaidByMonth[i];
    }
    m_topBrands = total.rankings.topBrands();
    m_revenueByService = total.rankings.revenueByService();
    m_gainByEngine = total.rankings.gainByEngine();
}

QList<std::shared_ptr<Job>> DashboardStatistics::activeJobs() const
{
    QList<std::shared_ptr<Job>> active;
    std::copy_if(m_jobs.begin(), m_jobs.end(), std::back_inserter(active),
        [](const auto& job) { return job->jobStatus() != JobStatus::cancelled; });
    return active;
}

QList<std::shared_ptr<Job>> DashboardStatistics::newestFirst(const ModelContext& context)
{
    // Ordered by each job's instant read once into one array, by worker threads for a large library, rather than by
    // reading two jobs at each comparison; equal instants keep the store's order.
    std::vector<std::shared_ptr<Record>> stored = context.records(RecordType::job);
    std::vector<std::pair<qint64, size_t>> order(stored.size());
    inRuns(order.size(), jobsPerRun, [&stored, &order](size_t, size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            order[i] = {static_cast<const Job&>(*stored[i]).moment(), i};
    });
    std::sort(order.begin(), order.end(),
        [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    QList<std::shared_ptr<Job>> jobs;
    jobs.reserve(qsizetype(order.size()));
    for (const auto& [moment, i] : order)
        jobs.append(std::static_pointer_cast<Job>(std::move(stored[i])));
    return jobs;
}

QString DashboardStatistics::capitalised(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == u' ' || c == u'\t') {
            wordStart = true;
        } else if (wordStart) {
            const QString upper = QString(c).toUpper();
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

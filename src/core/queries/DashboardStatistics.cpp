#include "DashboardStatistics.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/Text.h"
#include "store/FetchDescriptor.h"

#include <QHash>

#include <algorithm>

namespace {

int monthIndex(const QDate& date)
{
    return date.year() * 12 + date.month() - 1;
}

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
                m_brands.append({DashboardStatistics::capitalised(brand), 0});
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

} // namespace

DashboardStatistics::DashboardStatistics(QList<std::shared_ptr<Job>> jobs, const QDateTime& now)
    : m_jobs(std::move(jobs))
{
    const QDate today = now.toLocalTime().date();
    const int currentMonth = monthIndex(today);
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    const int firstIndex = monthIndex(firstMonth);
    // A job before the chart's first month (less a day) counts in no month or year shown: no local date worked out.
    const qint64 shownFrom = QDateTime(firstMonth.addDays(-1), QTime(12, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < 12; ++i)
        m_months.append({QDateTime(firstMonth.addMonths(i), QTime(0, 0)), 0, 0});

    Rankings rankings;
    for (const auto& job : std::as_const(m_jobs)) {
        const JobStatus status = job->jobStatus();
        if (status == JobStatus::cancelled)
            continue;
        m_active.append(job);
        if (status != JobStatus::done || !job->hasOriginal() || !job->hasModified())
            m_toFinish.append(job);

        const QDate date = job->moment() < shownFrom ? QDate() : job->date().date();
        const int index = monthIndex(date);
        const double price = job->price().value_or(0);
        if (index == currentMonth) {
            m_thisMonth.append(job);
            m_revenueThisMonth += price;
        }
        if (date.year() == today.year())
            m_revenueThisYear += price;
        if (!job->paid())
            m_unpaid += price;
        if (index >= firstIndex && index <= currentMonth) {
            auto& month = m_months[index - firstIndex];
            (job->paid() ? month.paid : month.unpaid) += price;
        }
        rankings.add(*job);
    }
    m_topBrands = rankings.topBrands();
    m_revenueByService = rankings.revenueByService();
    m_gainByEngine = rankings.gainByEngine();
}

QList<std::shared_ptr<Job>> DashboardStatistics::newestFirst(const ModelContext& context)
{
    auto jobs = context.fetch<Job>();
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->moment() > b->moment(); });
    return jobs;
}

qint64 DashboardStatistics::storedBytes(const ModelContext& context)
{
    qint64 total = 0;
    context.forEach<TuneFile>([&total](const TuneFile& file) { total = Rounding::saturatingAdd(total, file.size()); });
    return total;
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

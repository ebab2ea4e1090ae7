#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class Job;
class ModelContext;

// The figures of the dashboard, worked out afresh from the jobs and the current instant. Dates are compared in
// local time: a job belongs to the calendar month and year of its local date.
class DashboardStatistics {
public:
    // One row of a ranking; label is unique within its ranking.
    struct StatRow {
        QString label;
        double value = 0; // orders the rows and sets the length of the bar
        QString text;
        friend bool operator==(const StatRow&, const StatRow&) = default;
    };

    // One month of the revenue chart.
    struct MonthRevenue {
        QDateTime month; // its first instant
        double paid = 0;
        double unpaid = 0;
        friend bool operator==(const MonthRevenue&, const MonthRevenue&) = default;
    };

    static constexpr qsizetype rankingSize = 6;

    // jobs newest first, as newestFirst gives them; now is the current instant.
    DashboardStatistics(QList<std::shared_ptr<Job>> jobs, const QDateTime& now);

    // Every job of the context, by date, newest first; equal dates keep the store's order.
    static QList<std::shared_ptr<Job>> newestFirst(const ModelContext& context);

    const QList<std::shared_ptr<Job>>& jobs() const { return m_jobs; }
    // Jobs not cancelled, in jobs order.
    QList<std::shared_ptr<Job>> activeJobs() const;
    const QList<std::shared_ptr<Job>>& jobsThisMonth() const { return m_thisMonth; }
    double revenueThisMonth() const { return m_revenueThisMonth; }
    double revenueThisYear() const { return m_revenueThisYear; }
    // Prices of the active jobs not paid, of any date.
    double unpaid() const { return m_unpaid; }
    // Planned and in-progress jobs, and done jobs lacking their stock read or tuned file.
    const QList<std::shared_ptr<Job>>& toFinish() const { return m_toFinish; }
    // Twelve months up to the current one, oldest first.
    const QList<MonthRevenue>& monthlyRevenue() const { return m_months; }
    const QList<StatRow>& topBrands() const { return m_topBrands; }
    const QList<StatRow>& revenueByService() const { return m_revenueByService; }
    const QList<StatRow>& gainByEngine() const { return m_gainByEngine; }

    // The brand as a ranking shows it: every word (cut at blanks) with a capital first and small letters after.
    static QString capitalised(const QString& text);
    // "+43 ch · +28 %"; a negative rounded mean keeps its minus sign without the "+".
    static QString gainText(double meanGain, double meanPercent);

private:
    QList<std::shared_ptr<Job>> m_jobs;
    QList<std::shared_ptr<Job>> m_thisMonth;
    QList<std::shared_ptr<Job>> m_toFinish;
    double m_revenueThisMonth = 0;
    double m_revenueThisYear = 0;
    double m_unpaid = 0;
    QList<MonthRevenue> m_months;
    QList<StatRow> m_topBrands;
    QList<StatRow> m_revenueByService;
    QList<StatRow> m_gainByEngine;
};

#pragma once

#include "model/DashboardStatistics.h"
#include "app/AppEnvironment.h"

#include <QWidget>

#include <functional>

class Branding;
class Job;
class ModelContext;
class PageStack;
class RevenueChart;
class StatCard;

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The dashboard: the banner with the new-client action, eight figure tiles, the revenue of the last twelve months,
// three rankings and the two job lists, from which a job's sheet opens on the dashboard's own stack. It works its
// figures out again at most once per turn of the event loop after a change, and only while its root is on screen.
class DashboardView : public QWidget {
    Q_OBJECT

public:
    // How many jobs each of the two lists shows.
    static constexpr qsizetype listedJobs = 8;

    DashboardView(const AppEnvironment& environment, ModelContext* context, std::function<void()> onNewClient,
        QWidget* parent = nullptr);

    // The banner's heading: the company name (or "Votre atelier") when the branding has a logo, the motto otherwise.
    static QString heading(const Branding& branding);
    // The ranking bar's length: the width times value over scale, scale being the largest value and at least 1,
    // never under 4 points.
    static double barWidth(double available, double value, double scale);

    // How many times the figures were worked out, for tests of the coalescing.
    int refreshCount() const { return m_refreshes; }
    PageStack* stack() const { return m_stack; }

    // Shows the job's sheet over the dashboard.
    void openJob(const std::shared_ptr<Job>& job);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    QWidget* hero();
    QWidget* ranking(const QString& name, const QString& title, const QString& icon,
        const QList<DashboardStatistics::StatRow>& rows, const QString& empty);
    QWidget* jobList(const QString& name, const QString& title, const QString& icon,
        const QList<std::shared_ptr<Job>>& jobs, const QString& empty);

    AppEnvironment m_environment;
    ModelContext* m_context;
    std::function<void()> m_onNewClient;
    PageStack* m_stack;
    QScrollArea* m_scroll;
    bool m_queued = false;
    bool m_stale = true;
    int m_refreshes = 0;
};

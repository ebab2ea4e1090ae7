#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "queries/DashboardStatistics.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class Branding;
class CardModifier;
class Job;
class ModelContext;
class PageStack;
class RevenueChart;
class StatCard;

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The dashboard: the banner with the new-client action, eight figure tiles, the revenue of the last twelve months,
// three rankings and the two job lists, from which a job's page opens on the dashboard's own stack. It works its
// figures out again at most once per turn of the event loop after a change, and only while its root is on screen.
// The cards are made once: a refresh sets the new figures in them and makes a card's rows again only when what they
// show changed; the banner is made again when the branding changes.
class DashboardView : public QWidget {
    Q_OBJECT

public:
    // How many jobs each of the two lists shows.
    static constexpr qsizetype listedJobs = 8;

    DashboardView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        std::function<void()> onNewClient, QWidget* parent = nullptr);

    // The banner's heading: the company name (or "Votre atelier") when the branding has a logo, the motto otherwise.
    static QString heading(const Branding& branding);
    // The ranking bar's length: the width times value over scale, scale being the largest value and at least 1,
    // never under 4 points.
    static double barWidth(double available, double value, double scale);

    // How many times the figures were worked out, for tests of the coalescing.
    int refreshCount() const { return m_refreshes; }
    PageStack* stack() const { return m_stack; }

    // Shows the job's page over the dashboard.
    void openJob(const std::shared_ptr<Job>& job);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A ranking or job list card: under its title the rows it shows, or its empty text when there are none.
    template <class Row> struct Listing {
        CardModifier* card = nullptr;
        QString empty;
        QWidget* rows = nullptr;
        QList<Row> shown;
    };
    using Ranking = Listing<DashboardStatistics::StatRow>;
    using JobList = Listing<std::shared_ptr<Job>>;

    // The content without its figures.
    QWidget* build();
    void scheduleRefresh();
    void refresh();
    QWidget* hero();
    template <class Row>
    static Listing<Row> listing(const QString& name, const QString& title, const QString& icon, const QString& empty);
    template <class Row> static void showRows(Listing<Row>& listing, const QList<Row>& shown, QWidget* rows);
    void showRanking(Ranking& ranking, const QList<DashboardStatistics::StatRow>& rows);
    void showJobs(JobList& list, const QList<std::shared_ptr<Job>>& jobs);

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    std::function<void()> m_onNewClient;
    PageStack* m_stack;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_hero;
    std::array<StatCard*, 8> m_tiles{};
    RevenueChart* m_chart = nullptr;
    std::array<Ranking, 3> m_rankings;
    std::array<JobList, 2> m_jobLists;
    bool m_queued = false;
    bool m_stale = true;
    // The branding changed since the banner was made.
    bool m_brandingStale = false;
    int m_refreshes = 0;
};

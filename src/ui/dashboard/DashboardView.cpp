/*
 * Shows the workshop's figures as a scrolling page at the root of a page stack, with job pages
 * opened on top of it. The widgets are built once and then refilled: build() makes the banner,
 * tiles, chart and empty cards, and refresh() puts the current figures into them. Changes of data,
 * page or branding only mark the view stale and queue one refresh, which runs when the root page
 * is visible and otherwise waits for it. Rankings and job lists remember what they last showed, so
 * their rows are made again only when the content differs.
 */
#include "DashboardView.h"

#include "dashboard/DashboardFigures.h"
#include "dashboard/RevenueChart.h"
#include "environment/JobPages.h"
#include "kit/AdaptiveGrid.h"
#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/JobRow.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/PageStack.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RaisedLink.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "kit/Theme.h"

#include "account/Branding.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/ByteCount.h"
#include "platform/Clock.h"
#include "platform/Format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>

namespace {

// One ranking bar: a pale track and the accent part from the leading edge.
class RankingBar final : public QWidget {
public:
    RankingBar(double value, double scale, QWidget* parent) : QWidget(parent), m_value(value), m_scale(scale)
    {
        setFixedHeight(6);
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Qt::white, 0.06));
        painter.drawRoundedRect(rect(), 3, 3);
        painter.setBrush(Theme::accent());
        // The width is worked out at each paint, so the bar follows a resize without any stored
        // geometry.
        painter.drawRoundedRect(QRectF(0, 0, DashboardView::barWidth(width(), m_value, m_scale), height()), 3, 3);
    }

private:
    double m_value;
    double m_scale;
};

// A label in the accent at that opacity that takes the new accent when the branding changes it: the cards are
// kept across refreshes.
QLabel* accentLabel(const QString& text, const QFont& font, double opacity, QWidget* parent)
{
    // The invalid colour is only a placeholder until followAccent supplies the real one. The
    // opacity is captured by value because the function is called again after this one has
    // returned.
    QLabel* label = KitLabel::make(text, font, QColor(), parent);
    KitLabel::followAccent(label, [opacity] { return Theme::withOpacity(Theme::accent(), opacity); });
    return label;
}

} // namespace

DashboardView::DashboardView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    std::function<void()> onNewClient, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context),
      m_onNewClient(std::move(onNewClient))
{
    setObjectName(QStringLiteral("dashboardView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new PageStack(m_context, this);
    layout->addWidget(m_stack);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("dashboardRoot"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always shown keeps the content from changing width when its height starts or
    // stops exceeding the page.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll area is the first page, so a depth of 1 means the dashboard itself is in front;
    // the queued refresh tests exactly that.
    m_stack->push({m_scroll, QStringLiteral("Tableau de bord")});

    connect(m_context, &ModelContext::contentChanged, this, &DashboardView::scheduleRefresh);
    // Coming back from a job page changes the current page, which runs the refresh that was held
    // back while the root was covered.
    connect(m_stack, &PageStack::currentChanged, this, &DashboardView::scheduleRefresh);
    Branding& branding = Branding::shared();
    for (auto signal : {&Branding::accentHexChanged, &Branding::backgroundChanged, &Branding::logoChanged,
             &Branding::companyNameChanged})
        connect(&branding, signal, this, [this] {
            // The flag makes the next refresh replace the banner too. It stays set while the view
            // is hidden, so several branding changes lead to a single replacement.
            m_brandingStale = true;
            scheduleRefresh();
        });
    // build() has to come before refresh(), which writes into the tiles, chart and cards without
    // checking that they exist. The refresh is called directly here because a queued one would be
    // skipped for a view that is not yet visible.
    QWidget* content = build();
    refresh();
    // Put in the scroll area once filled, so that it takes the content's full size at once.
    LeadingColumn::install(m_scroll, content, 1200 + 56);
}

QString DashboardView::heading(const Branding& branding)
{
    // The logo decides, not the name: without a logo the slogan is shown even if a company name is
    // set. With a logo but no name, the generic text stands in.
    if (branding.logo().isNull())
        return QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.");
    return branding.companyName().value_or(QStringLiteral("Votre atelier"));
}

double DashboardView::barWidth(double available, double value, double scale)
{
    // With 200 pixels available, a value of 50 on a scale of 100 gives 100 pixels, and a value of
    // 0 still gives a stub of 4. Raising the scale to at least 1 avoids a division by zero; the
    // result stays within the available width only if the value does not exceed the scale.
    return std::max(4.0, available * value / std::max(scale, 1.0));
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on changes that arrived while the view was hidden: their queued call left the
    // stale flag set without refreshing.
    if (m_stale)
        scheduleRefresh();
}

void DashboardView::scheduleRefresh()
{
    // Set before the early return, so the need for a refresh is recorded even when a call is
    // already queued.
    m_stale = true;
    if (m_queued)
        return;
    // Many changes in one pass of the event loop share one queued call: ten signals in a row lead
    // to one refresh. Since this view is the call's context object, a call still pending when the
    // view is destroyed is dropped.
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared whether or not the refresh runs. If it stayed set after a skipped refresh,
            // no later change could queue another one.
            m_queued = false;
            // Under a pushed job page or off screen the figures wait until the root shows again.
            if (isVisible() && m_stack->depth() == 1)
                refresh();
        },
        Qt::QueuedConnection);
}

template <class Row>
DashboardView::Listing<Row> DashboardView::listing(
    const QString& name, const QString& title, const QString& icon, const QString& empty)
{
    Listing<Row> made;
    // The card has no parent yet; build() places it in a grid or a row, which takes it over.
    made.card = new CardModifier(16, nullptr);
    made.card->setObjectName(name);
    made.empty = empty;
    auto* stack = made.card->contentLayout();
    stack->setSpacing(10);
    stack->addWidget(new SectionTitle(title, icon, made.card));
    // The stretch keeps title and rows at the top when a neighbouring card is taller, and marks
    // the end of the space where showRows inserts.
    stack->addStretch();
    return made;
}

template <class Row> void DashboardView::showRows(Listing<Row>& listing, const QList<Row>& shown, QWidget* rows)
{
    // Between the title and the stretch; refreshes run from a queued call, never inside an event of a row.
    delete listing.rows;
    // Deleting the old holder also took it out of the layout, leaving the title at 0 and the
    // stretch at 1, so index 1 is right for the first fill and for each later one. The card
    // becomes the parent of the new holder.
    listing.card->contentLayout()->insertWidget(1, rows);
    listing.rows = rows;
    // The copy is what the next refresh compares with to decide whether the rows can stay.
    listing.shown = shown;
}

QWidget* DashboardView::build()
{
    // Has no parent until the constructor installs it in the scroll area, after the first refresh
    // has filled it.
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(28, 28, 28, 28);
    m_column->setSpacing(26);
    m_hero = hero();
    m_column->addWidget(m_hero);

    auto* tiles = new QWidget(content);
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const auto tile = [&](int index, const QString& title, const QString& icon, bool accent) {
        auto* card = new StatCard(title, QString(), icon, accent, tiles);
        card->setObjectName(QStringLiteral("tile%1").arg(index + 1));
        // Four tiles to a line: index 5 lands in row 1, column 1, while its object name counts
        // from one and is "tile6". The same index picks the tile in refresh(), so moving one here
        // means changing it there.
        grid->addWidget(card, index / 4, index % 4);
        m_tiles[index] = card;
    };
    tile(0, QStringLiteral("Clients"), QStringLiteral("person.2.fill"), false);
    tile(1, QStringLiteral("Véhicules"), QStringLiteral("car.fill"), false);
    tile(2, QStringLiteral("Interventions ce mois"), QStringLiteral("bolt.fill"), false);
    tile(3, QStringLiteral("Fichiers stockés"), QStringLiteral("externaldrive.fill"), false);
    tile(4, QStringLiteral("CA ce mois"), QStringLiteral("eurosign"), true);
    // Its title names the current year, set at each refresh.
    tile(5, QString(), QStringLiteral("chart.line.uptrend.xyaxis"), true);
    tile(6, QStringLiteral("À encaisser"), QStringLiteral("hourglass"), false);
    tile(7, QStringLiteral("Total interventions"), QStringLiteral("wrench.and.screwdriver.fill"), false);
    m_column->addWidget(tiles);

    auto* revenue = new CardModifier(16, content);
    revenue->setObjectName(QStringLiteral("revenueCard"));
    revenue->contentLayout()->setSpacing(12);
    auto* revenueTop = new QHBoxLayout;
    revenueTop->addWidget(new SectionTitle(
        QStringLiteral("Chiffre d'affaires — 12 derniers mois"), QStringLiteral("chart.bar.fill"), revenue));
    revenueTop->addStretch();
    revenueTop->addWidget(accentLabel(QStringLiteral("● Encaissé"), Fonts::font(10, Fonts::semibold), 1, revenue));
    revenueTop->addSpacing(12);
    revenueTop->addWidget(
        accentLabel(QStringLiteral("● À encaisser"), Fonts::font(10, Fonts::semibold), 0.35, revenue));
    revenue->contentLayout()->addLayout(revenueTop);
    m_chart = new RevenueChart(revenue);
    revenue->contentLayout()->addWidget(m_chart);
    m_column->addWidget(revenue);

    // The order matters: refresh() fills these cards by position, brands at 0, revenue by service
    // at 1 and gain by engine at 2.
    m_rankings = {
        listing<DashboardStatistics::StatRow>(QStringLiteral("topBrands"), QStringLiteral("Marques les plus traitées"),
            QStringLiteral("car.fill"), QStringLiteral("Aucune intervention pour l\u2019instant.")),
        listing<DashboardStatistics::StatRow>(QStringLiteral("revenueByService"),
            QStringLiteral("Chiffre d'affaires par prestation"), QStringLiteral("eurosign"),
            QStringLiteral("Renseignez le prix des interventions.")),
        listing<DashboardStatistics::StatRow>(QStringLiteral("gainByEngine"), QStringLiteral("Gain moyen par moteur"),
            QStringLiteral("bolt.fill"),
            QStringLiteral(
                "Renseignez la puissance d\u2019origine (véhicule) et après reprogrammation (intervention).")),
    };
    // Side by side while each has the room for its title, otherwise on as many lines as needed.
    auto* rankings = new AdaptiveGrid(260, 16);
    rankings->setObjectName(QStringLiteral("rankings"));
    for (const Ranking& ranking : m_rankings)
        rankings->addItem(ranking.card);
    m_column->addWidget(rankings);

    // Also filled by position: the latest jobs at 0 and those to finish at 1.
    m_jobLists = {
        listing<std::shared_ptr<Job>>(QStringLiteral("latestJobs"), QStringLiteral("Dernières interventions"),
            QStringLiteral("clock.fill"), QStringLiteral("Aucune intervention enregistrée.")),
        listing<std::shared_ptr<Job>>(QStringLiteral("jobsToFinish"), QStringLiteral("À finaliser"),
            QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("Tout est à jour 👌")),
    };
    auto* lists = new QHBoxLayout;
    lists->setSpacing(16);
    // Equal stretch factors share the width evenly between the two cards, whatever their rows
    // contain.
    for (const JobList& list : m_jobLists)
        lists->addWidget(list.card, 1);
    m_column->addLayout(lists);
    m_column->addStretch();
    return content;
}

void DashboardView::refresh()
{
    // Cleared before the work, so a change signalled while the figures are being read marks the
    // view stale again instead of being lost.
    m_stale = false;
    ++m_refreshes;
    // An injected clock takes precedence over the system time. The one instant read here serves
    // both the figures and the year in the tile title, so the two can't fall on different sides of
    // midnight.
    const QDateTime now = m_environment.clock ? m_environment.clock->now() : QDateTime::currentDateTime();
    // Holding the shared pointer for the whole refresh keeps the statistics reference below valid
    // even if the cache drops its set meanwhile.
    const auto figures = DashboardFigures::of(*m_context, now);
    const DashboardStatistics& stats = figures->statistics;

    if (m_brandingStale) {
        m_brandingStale = false;
        QWidget* fresh = hero();
        // replaceWidget puts the new banner in the old one's place and returns the old layout
        // item, which the caller must delete. That item does not own its widget, hence the
        // separate delete of the banner.
        delete m_column->replaceWidget(m_hero, fresh);
        // Refreshes run from a queued call, never inside an event of the banner.
        delete m_hero;
        m_hero = fresh;
    }

    m_tiles[0]->setValue(QString::number(figures->clients));
    m_tiles[1]->setValue(QString::number(figures->vehicles));
    m_tiles[2]->setValue(QString::number(stats.jobsThisMonth().size()));
    m_tiles[3]->setValue(ByteCount::fileSize(figures->storedBytes));
    m_tiles[4]->setValue(Format::euro(stats.revenueThisMonth()));
    m_tiles[5]->setTitle(QStringLiteral("CA ") + QString::number(now.toLocalTime().date().year()));
    m_tiles[5]->setValue(Format::euro(stats.revenueThisYear()));
    m_tiles[6]->setValue(Format::euro(stats.unpaid()));
    m_tiles[7]->setValue(QString::number(stats.jobs().size()));
    m_chart->setMonths(stats.monthlyRevenue());

    showRanking(m_rankings[0], stats.topBrands());
    showRanking(m_rankings[1], stats.revenueByService());
    showRanking(m_rankings[2], stats.gainByEngine());
    // first() must not be asked for more entries than the list holds, so the limit is cut to the
    // size: with 3 jobs and a larger limit it takes 3, and with none it takes 0 and the card shows
    // its empty text.
    showJobs(m_jobLists[0], stats.jobs().first(std::min<qsizetype>(listedJobs, stats.jobs().size())));
    showJobs(m_jobLists[1], stats.toFinish().first(std::min<qsizetype>(listedJobs, stats.toFinish().size())));
}

QWidget* DashboardView::hero()
{
    auto* banner = new CardModifier(26, nullptr);
    banner->setObjectName(QStringLiteral("hero"));
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // The heading is read from the branding while the banner is built and not updated afterwards,
    // which is why refresh() builds a whole new banner when the branding changes.
    auto* title = new SectionTitle(heading(Branding::shared()), QString(), banner);
    title->setObjectName(QStringLiteral("dashboardHeading"));
    texts->addWidget(title);
    texts->addWidget(
        KitLabel::make(QStringLiteral("VOTRE ATELIER,"), Fonts::font(40, QFont::Black, true), Qt::white, banner));
    texts->addWidget(
        KitLabel::make(QStringLiteral("SOUS CONTRÔLE"), Fonts::font(40, QFont::Black, true), Theme::accent(), banner));
    texts->addWidget(KitLabel::make(
        QStringLiteral("Chaque client, chaque véhicule, chaque fichier avant / après — au même endroit."),
        Fonts::font(13), Theme::textSecondary(), banner));
    row->addLayout(texts);
    row->addStretch();
    auto* add = new QPushButton(QStringLiteral("Nouveau client"), banner);
    add->setObjectName(QStringLiteral("dashboardNewClient"));
    PrimaryButtonStyle::apply(add, QStringLiteral("person.badge.plus"));
    connect(add, &QPushButton::clicked, this, [this] {
        // With no callback given, the button stays visible but a click does nothing.
        if (m_onNewClient)
            m_onNewClient();
    });
    row->addWidget(add, 0, Qt::AlignBottom);
    banner->contentLayout()->addLayout(row);
    return banner;
}

void DashboardView::showRanking(Ranking& ranking, const QList<DashboardStatistics::StatRow>& rows)
{
    // The rows test matters on the first call: an empty list equals the initial empty one, and
    // without the test the text for an empty ranking would never be made.
    if (ranking.rows && rows == ranking.shown)
        return;
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    if (rows.isEmpty()) {
        auto* text = KitLabel::make(ranking.empty, Fonts::font(12), Theme::textMuted(), holder);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setWordWrap(true);
        stack->addWidget(text);
    }
    // The largest value sets the full width, with 1 as the lowest scale so that a ranking of zeros
    // still works. Values of 40, 20 and 0 give a scale of 40, and on a bar 260 pixels wide they
    // draw 260, 130 and the minimum of 4.
    double scale = 1;
    for (const auto& row : rows)
        scale = std::max(scale, row.value);
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        auto* label = KitLabel::make(row.label, Fonts::font(12, Fonts::semibold), Qt::white, holder);
        label->setObjectName(QStringLiteral("rowLabel"));
        // A ranking is a list: a long name may end in "…", the whole of it in its tool tip.
        label->setToolTip(row.label);
        line->addWidget(label);
        line->addStretch();
        auto* figure = accentLabel(row.text, Fonts::font(12, QFont::Bold), 1, holder);
        figure->setObjectName(QStringLiteral("rowText"));
        figure->setToolTip(row.text);
        line->addWidget(figure);
        auto* entry = new QVBoxLayout;
        entry->setSpacing(4);
        entry->addLayout(line);
        entry->addWidget(new RankingBar(row.value, scale, holder));
        stack->addLayout(entry);
    }
    // Handed over only once complete, so the old rows stay in the card until their replacement is
    // ready.
    showRows(ranking, rows, holder);
}

void DashboardView::showJobs(JobList& list, const QList<std::shared_ptr<Job>>& jobs)
{
    // A row paints its job as it is now: only another job or another order makes the rows again.
    if (list.rows && jobs == list.shown)
        return;
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    if (jobs.isEmpty()) {
        auto* text = KitLabel::make(list.empty, Fonts::font(13), Theme::textMuted(), holder);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setContentsMargins(0, 8, 0, 8);
        stack->addWidget(text);
    }
    // Asked once for all rows: where the wiring has no job page to offer, the rows are made as
    // links that do not open.
    const bool opens = JobPages::available(m_wiring);
    for (const auto& job : jobs) {
        auto* row = new RaisedLink(new JobRow(job, true), opens, holder);
        row->setObjectName(QStringLiteral("jobLink"));
        // The click handler holds the job weakly so that the connection does not add to its
        // lifetime. A job can be deleted while its row waits for the queued refresh, so a click
        // checks both that the object still exists and that it is not marked deleted.
        const std::weak_ptr<Job> weak = job;
        connect(row, &RaisedLink::clicked, this, [this, weak] {
            if (const auto opened = weak.lock(); opened && !opened->isDeleted())
                openJob(opened);
        });
        stack->addWidget(row);
    }
    showRows(list, jobs, holder);
}

void DashboardView::openJob(const std::shared_ptr<Job>& job)
{
    // The page opens on this view's own stack, so the depth rises above 1 and refreshes wait until
    // the user is back at the root.
    JobPages::open(*m_stack, m_environment, m_wiring, *m_context, job);
}

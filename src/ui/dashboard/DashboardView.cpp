#include "DashboardView.h"

#include "dashboard/RevenueChart.h"
#include "jobs/JobRow.h"
#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/PageStack.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RaisedLink.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "kit/Theme.h"
#include "app/JobPages.h"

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
        painter.drawRoundedRect(QRectF(0, 0, DashboardView::barWidth(width(), m_value, m_scale), height()), 3, 3);
    }

private:
    double m_value;
    double m_scale;
};

} // namespace

DashboardView::DashboardView(
    const AppEnvironment& environment, ModelContext* context, std::function<void()> onNewClient, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_context(context), m_onNewClient(std::move(onNewClient))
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
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_stack->push({m_scroll, QStringLiteral("Tableau de bord")});

    connect(m_context, &ModelContext::contentChanged, this, &DashboardView::scheduleRefresh);
    connect(m_stack, &PageStack::currentChanged, this, &DashboardView::scheduleRefresh);
    Branding& branding = Branding::shared();
    for (auto signal : {&Branding::accentHexChanged, &Branding::backgroundChanged, &Branding::logoChanged,
             &Branding::companyNameChanged})
        connect(&branding, signal, this, &DashboardView::scheduleRefresh);
    refresh();
}

QString DashboardView::heading(const Branding& branding)
{
    if (branding.logo().isNull())
        return QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.");
    return branding.companyName().value_or(QStringLiteral("Votre atelier"));
}

double DashboardView::barWidth(double available, double value, double scale)
{
    return std::max(4.0, available * value / std::max(scale, 1.0));
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        scheduleRefresh();
}

void DashboardView::scheduleRefresh()
{
    m_stale = true;
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_queued = false;
            // Under a pushed job sheet or off screen the figures wait until the root shows again.
            if (isVisible() && m_stack->depth() == 1)
                refresh();
        },
        Qt::QueuedConnection);
}

void DashboardView::refresh()
{
    m_stale = false;
    ++m_refreshes;
    const QDateTime now = m_environment.clock ? m_environment.clock->now() : QDateTime::currentDateTime();
    const DashboardStatistics stats(DashboardStatistics::newestFirst(*m_context), now);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(26);
    column->addWidget(hero());

    auto* tiles = new QWidget(content);
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const auto tile = [&](int index, const QString& title, const QString& value, const QString& icon, bool accent) {
        auto* card = new StatCard(title, value, icon, accent, tiles);
        card->setObjectName(QStringLiteral("tile%1").arg(index + 1));
        grid->addWidget(card, index / 4, index % 4);
    };
    tile(0, QStringLiteral("Clients"), QString::number(m_context->fetchCount<Client>()),
        QStringLiteral("person.2.fill"), false);
    tile(1, QStringLiteral("Véhicules"), QString::number(m_context->fetchCount<Vehicle>()), QStringLiteral("car.fill"),
        false);
    tile(2, QStringLiteral("Interventions ce mois"), QString::number(stats.jobsThisMonth().size()),
        QStringLiteral("bolt.fill"), false);
    tile(3, QStringLiteral("Fichiers stockés"), ByteCount::fileSize(DashboardStatistics::storedBytes(*m_context)),
        QStringLiteral("externaldrive.fill"), false);
    tile(4, QStringLiteral("CA ce mois"), Format::euro(stats.revenueThisMonth()), QStringLiteral("eurosign"), true);
    tile(5, QStringLiteral("CA ") + QString::number(now.toLocalTime().date().year()),
        Format::euro(stats.revenueThisYear()), QStringLiteral("chart.line.uptrend.xyaxis"), true);
    tile(6, QStringLiteral("À encaisser"), Format::euro(stats.unpaid()), QStringLiteral("hourglass"), false);
    tile(7, QStringLiteral("Total interventions"), QString::number(stats.jobs().size()),
        QStringLiteral("wrench.and.screwdriver.fill"), false);
    column->addWidget(tiles);

    auto* revenue = new CardModifier(16, content);
    revenue->setObjectName(QStringLiteral("revenueCard"));
    revenue->contentLayout()->setSpacing(12);
    auto* revenueTop = new QHBoxLayout;
    revenueTop->addWidget(new SectionTitle(
        QStringLiteral("Chiffre d'affaires — 12 derniers mois"), QStringLiteral("chart.bar.fill"), revenue));
    revenueTop->addStretch();
    revenueTop->addWidget(
        KitLabel::make(QStringLiteral("● Encaissé"), Fonts::font(10, Fonts::semibold), Theme::accent(), revenue));
    revenueTop->addSpacing(12);
    revenueTop->addWidget(KitLabel::make(QStringLiteral("● À encaisser"), Fonts::font(10, Fonts::semibold),
        Theme::withOpacity(Theme::accent(), 0.35), revenue));
    revenue->contentLayout()->addLayout(revenueTop);
    auto* chart = new RevenueChart(revenue);
    chart->setMonths(stats.monthlyRevenue());
    revenue->contentLayout()->addWidget(chart);
    column->addWidget(revenue);

    auto* rankings = new QHBoxLayout;
    rankings->setSpacing(16);
    rankings->addWidget(
        ranking(QStringLiteral("topBrands"), QStringLiteral("Marques les plus traitées"), QStringLiteral("car.fill"),
            stats.topBrands(), QStringLiteral("Aucune intervention pour l\u2019instant.")),
        1);
    rankings->addWidget(ranking(QStringLiteral("revenueByService"), QStringLiteral("Chiffre d'affaires par prestation"),
                            QStringLiteral("eurosign"), stats.revenueByService(),
                            QStringLiteral("Renseignez le prix des interventions.")),
        1);
    rankings->addWidget(ranking(QStringLiteral("gainByEngine"), QStringLiteral("Gain moyen par moteur"),
                            QStringLiteral("bolt.fill"), stats.gainByEngine(),
                            QStringLiteral("Renseignez la puissance d\u2019origine (véhicule) et après "
                                           "reprogrammation (intervention).")),
        1);
    column->addLayout(rankings);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(16);
    lists->addWidget(
        jobList(QStringLiteral("latestJobs"), QStringLiteral("Dernières interventions"), QStringLiteral("clock.fill"),
            stats.jobs().first(std::min<qsizetype>(listedJobs, stats.jobs().size())),
            QStringLiteral("Aucune intervention enregistrée.")),
        1);
    lists->addWidget(jobList(QStringLiteral("jobsToFinish"), QStringLiteral("À finaliser"),
                         QStringLiteral("exclamationmark.circle.fill"),
                         stats.toFinish().first(std::min<qsizetype>(listedJobs, stats.toFinish().size())),
                         QStringLiteral("Tout est à jour 👌")),
        1);
    column->addLayout(lists);
    column->addStretch();

    LeadingColumn::install(m_scroll, content, 1200 + 56);
}

QWidget* DashboardView::hero()
{
    auto* banner = new CardModifier(26, nullptr);
    banner->setObjectName(QStringLiteral("hero"));
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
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
        if (m_onNewClient)
            m_onNewClient();
    });
    row->addWidget(add, 0, Qt::AlignBottom);
    banner->contentLayout()->addLayout(row);
    return banner;
}

QWidget* DashboardView::ranking(const QString& name, const QString& title, const QString& icon,
    const QList<DashboardStatistics::StatRow>& rows, const QString& empty)
{
    auto* card = new CardModifier(16, nullptr);
    card->setObjectName(name);
    auto* stack = card->contentLayout();
    stack->setSpacing(10);
    stack->addWidget(new SectionTitle(title, icon, card));
    if (rows.isEmpty()) {
        auto* text = KitLabel::make(empty, Fonts::font(12), Theme::textMuted(), card);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setWordWrap(true);
        stack->addWidget(text);
    }
    double scale = 1;
    for (const auto& row : rows)
        scale = std::max(scale, row.value);
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        auto* label = KitLabel::make(row.label, Fonts::font(12, Fonts::semibold), Qt::white, card);
        label->setObjectName(QStringLiteral("rowLabel"));
        line->addWidget(label);
        line->addStretch();
        auto* figure = KitLabel::make(row.text, Fonts::font(12, QFont::Bold), Theme::accent(), card);
        figure->setObjectName(QStringLiteral("rowText"));
        line->addWidget(figure);
        auto* entry = new QVBoxLayout;
        entry->setSpacing(4);
        entry->addLayout(line);
        entry->addWidget(new RankingBar(row.value, scale, card));
        stack->addLayout(entry);
    }
    stack->addStretch();
    return card;
}

QWidget* DashboardView::jobList(const QString& name, const QString& title, const QString& icon,
    const QList<std::shared_ptr<Job>>& jobs, const QString& empty)
{
    auto* card = new CardModifier(16, nullptr);
    card->setObjectName(name);
    auto* stack = card->contentLayout();
    stack->setSpacing(10);
    stack->addWidget(new SectionTitle(title, icon, card));
    if (jobs.isEmpty()) {
        auto* text = KitLabel::make(empty, Fonts::font(13), Theme::textMuted(), card);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setContentsMargins(0, 8, 0, 8);
        stack->addWidget(text);
    }
    const bool opens = JobPages::available(m_environment);
    for (const auto& job : jobs) {
        auto* row = new RaisedLink(new JobRow(job, true), opens, card);
        row->setObjectName(QStringLiteral("jobLink"));
        const std::weak_ptr<Job> weak = job;
        connect(row, &RaisedLink::clicked, this, [this, weak] {
            if (const auto opened = weak.lock(); opened && !opened->isDeleted())
                openJob(opened);
        });
        stack->addWidget(row);
    }
    stack->addStretch();
    return card;
}

void DashboardView::openJob(const std::shared_ptr<Job>& job)
{
    JobPages::open(*m_stack, m_environment, *m_context, job);
}

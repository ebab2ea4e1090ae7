/*
 * Shows one week of jobs as a row of day columns under a title, a summary and the buttons that
 * change the week. refresh() does the work: it reads the week's jobs and reuses the columns and
 * cards that still fit. Changing week calls it at once, while record and accent changes go through
 * scheduleRefresh(), which waits for the event loop or, in a hidden view, for showEvent(). m_cards
 * finds the card of a job, and m_shownDays with m_shownToday record what the columns were built
 * for.
 */
#include "AgendaView.h"

#include "JobCard.h"

#include "environment/Navigator.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/RoundedFill.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "queries/AgendaWeek.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int contentMaxWidth = 1400;

} // namespace

AgendaView::AgendaView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    Navigator* navigator, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_navigator(navigator)
{
    setObjectName(QStringLiteral("agendaView"));
    setAutoFillBackground(true);
    m_week = startOfWeek(now());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("agendaScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(22);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(new SectionTitle(QStringLiteral("Agenda"), QStringLiteral("calendar")), 0, Qt::AlignLeft);
    QFont titleFont = Fonts::font(28, QFont::Black, true);
    m_title = KitLabel::make(QString(), titleFont, Qt::white, content);
    m_title->setObjectName(QStringLiteral("agendaTitle"));
    heading->addWidget(m_title);
    m_summary = KitLabel::make(QString(), Fonts::font(13), Theme::textSecondary(), content);
    m_summary->setObjectName(QStringLiteral("agendaSummary"));
    heading->addWidget(m_summary);
    header->addLayout(heading);
    header->addStretch(1);

    auto* previous = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Semaine précédente"));
    previous->setObjectName(QStringLiteral("previousWeek"));
    connect(previous, &QAbstractButton::clicked, this, [this] { move(-7); });
    auto* today = new QPushButton(QStringLiteral("Aujourd’hui"));
    today->setObjectName(QStringLiteral("currentWeek"));
    GhostButtonStyle::apply(today);
    connect(today, &QAbstractButton::clicked, this, &AgendaView::showCurrentWeek);
    auto* next = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Semaine suivante"));
    next->setObjectName(QStringLiteral("nextWeek"));
    connect(next, &QAbstractButton::clicked, this, [this] { move(7); });
    for (QWidget* control :
        {static_cast<QWidget*>(previous), static_cast<QWidget*>(today), static_cast<QWidget*>(next)})
        header->addWidget(control, 0, Qt::AlignBottom);
    // The subscription sheet belongs to the client links; without it the button is not shown at all.
    if (m_wiring.actions.agendaSubscription) {
        auto* subscribe = new QPushButton(QStringLiteral("S’abonner"));
        subscribe->setObjectName(QStringLiteral("subscribe"));
        subscribe->setToolTip(
            QStringLiteral("Voir vos interventions dans l’agenda de votre iPhone, Google Agenda ou Outlook"));
        GhostButtonStyle::apply(subscribe, QStringLiteral("iphone"));
        connect(subscribe, &QAbstractButton::clicked, this, [this] { m_wiring.actions.agendaSubscription(this); });
        header->addWidget(subscribe, 0, Qt::AlignBottom);
    }
    column->addLayout(header);

    auto* grid = new QWidget(content);
    grid->setObjectName(QStringLiteral("weekGrid"));
    grid->setMinimumHeight(420);
    m_grid = new QHBoxLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    column->addWidget(grid, 1);
    column->addStretch(0);
    LeadingColumn::install(scroll, content, contentMaxWidth);

    // The palette holds a copy of the background colour, so it is set again at each change of
    // mood.
    const auto paint = [this] {
        QPalette shade = palette();
        shade.setColor(QPalette::Window, Theme::background());
        setPalette(shade);
    };
    paint();
    connect(&Theme::source(), &ThemeSource::moodChanged, this, paint);
    // The labels of today's header receive their colour when they are built, so a new accent needs
    // new widgets; m_restyle makes the next refresh discard the present ones.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, [this] {
        m_restyle = true;
        scheduleRefresh();
    });
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            // Changes to other record types are ignored, so a type that the cards come to depend
            // on must be added here.
            if (type == RecordType::job || type == RecordType::vehicle || type == RecordType::client)
                scheduleRefresh();
        });
    }
    // Called directly because the view is not visible yet, and a scheduled refresh would wait
    // until it is.
    refresh();
}

QDateTime AgendaView::startOfWeek(const QDateTime& date)
{
    return AgendaWeek::startOfWeek(date);
}

QDateTime AgendaView::now() const
{
    // Without a clock in the environment the system time is used.
    return m_environment.clock ? m_environment.clock->now() : QDateTime::currentDateTime();
}

void AgendaView::move(int days)
{
    m_week = AgendaWeek::moved(m_week, days);
    refresh();
}

void AgendaView::showCurrentWeek()
{
    const QDateTime week = startOfWeek(now());
    // Nothing is rebuilt when the view already shows this. The date is compared too: past midnight
    // the week may be the same while the highlight still sits on yesterday.
    if (week == m_week && !m_stale && now().date() == m_shownToday)
        return;
    m_week = week;
    refresh();
}

void AgendaView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

// A hidden agenda is refreshed when it is shown again.
void AgendaView::scheduleRefresh()
{
    // Marked stale before the early return, so that a hidden view catches up in showEvent(). While
    // a refresh is queued, further changes add none: ten changes in a row cost one refresh.
    m_stale = true;
    if (m_queued || !isVisible())
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        // A change of week may have refreshed the view since this was queued; then there is
        // nothing left to do.
        if (m_stale)
            refresh();
    });
}

void AgendaView::refresh()
{
    m_stale = false;
    QList<std::shared_ptr<Job>> weekJobs;
    // Without a context the week is simply empty, and its columns are still built.
    if (m_context)
        weekJobs = AgendaWeek::jobsOfWeek(*m_context, m_week);

    m_title->setText(AgendaWeek::title(m_week).toUpper());
    m_summary->setText(AgendaWeek::summary(weekJobs));

    // All present cards start as unused. fillColumn() takes out those it can keep and enters them
    // in m_cards again, so what remains at the end belongs to jobs no longer in this week.
    QHash<const Job*, QAbstractButton*> unused = std::exchange(m_cards, {});
    if (std::exchange(m_restyle, false)) {
        qDeleteAll(std::exchange(unused, {}));
        // With no recorded days the comparison below fails, which forces new columns as well.
        m_shownDays.clear();
    }
    const QList<QDateTime> days = AgendaWeek::days(m_week);
    // The old columns are only remembered here, because their cards may still be reused. The list
    // stays empty when neither the days nor today's date has changed, and also on the first call,
    // which is why m_columns.isEmpty() is tested separately.
    const QList<QWidget*> replaced
        = m_shownDays == days && m_shownToday == now().date() ? QList<QWidget*>() : m_columns;
    if (m_columns.isEmpty() || !replaced.isEmpty())
        placeColumns(days);
    // The columns and the days match by position, as placeColumns() makes one column for each day
    // in order.
    for (qsizetype i = 0; i < days.size(); ++i)
        fillColumn(m_columns.at(i), AgendaWeek::jobsOfDay(weekJobs, days.at(i).date()), unused);
    // These cards may still be children of the old columns, so they go first; deleting the columns
    // before them would destroy the same cards twice.
    qDeleteAll(unused);
    // Their cards were moved to the new columns first.
    qDeleteAll(replaced);
}

void AgendaView::placeColumns(const QList<QDateTime>& days)
{
    // This deletes the layout items alone. The column widgets live on as children of the grid
    // until refresh() has moved their cards and deletes them.
    while (QLayoutItem* item = m_grid->takeAt(0))
        delete item;
    m_columns.clear();
    for (const QDateTime& day : days) {
        m_columns.append(dayColumn(day));
        m_grid->addWidget(m_columns.last(), 1);
    }
    m_shownDays = days;
    m_shownToday = now().date();
}

QWidget* AgendaView::dayColumn(const QDateTime& day)
{
    const bool weekend = AgendaWeek::isWeekend(day.date());
    auto* column = new RoundedFill(8, [weekend] { return weekend ? Theme::withOpacity(Qt::white, 0.015) : QColor(); });
    column->setObjectName(QStringLiteral("day-") + day.date().toString(Qt::ISODate));
    column->setProperty("weekend", weekend);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // The answer is fixed when the column is built, so a new day requires new columns; refresh()
    // sees this from m_shownToday.
    const bool today = day.date() == now().date();
    auto* header = new RoundedFill(
        8, [today] { return today ? Theme::accent() : Theme::withOpacity(Theme::card(), 0.6); }, QColor(), column);
    header->setObjectName(QStringLiteral("dayHeader"));
    header->setProperty("today", today);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(8, 6, 8, 6);
    headerLayout->setSpacing(0);
    QLabel* weekday = KitLabel::make(AgendaWeek::weekdayLabel(day), Fonts::font(9, Fonts::heavy),
        today ? Theme::onAccent() : Theme::textMuted(), header);
    weekday->setObjectName(QStringLiteral("weekday"));
    QLabel* number = KitLabel::make(QString::number(day.date().day()), Fonts::font(20, QFont::Black, true),
        today ? Theme::onAccent() : QColor(Qt::white), header);
    number->setObjectName(QStringLiteral("dayNumber"));
    headerLayout->addWidget(weekday);
    headerLayout->addWidget(number);
    layout->addWidget(header);
    // The stretch holds the header at the top of a day without jobs. fillColumn() counts on the
    // header being item 0 and replaces what follows it.
    layout->addStretch(1);
    return column;
}

// The day's cards under its header, those that show their job as it is taken from the unused ones.
void AgendaView::fillColumn(
    QWidget* column, const QList<std::shared_ptr<Job>>& jobs, QHash<const Job*, QAbstractButton*>& unused)
{
    QList<QWidget*> cards;
    for (const auto& job : jobs) {
        // take() also removes the entry, so a reused card escapes the deletion at the end of
        // refresh(). It gives null for a job that had no card.
        auto* kept = static_cast<JobCard*>(unused.take(job.get()));
        // A card is not updated in place: when its job now has a different face, it is deleted and
        // a new one is made.
        if (kept && !kept->shows(job, JobCard::faceOf(*job))) {
            delete kept;
            kept = nullptr;
        }
        QAbstractButton* shown = kept ? kept : card(job);
        m_cards.insert(job.get(), shown);
        cards.append(shown);
    }
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    QList<QWidget*> placed;
    // Starts after the header; the stretch has no widget and is passed over.
    for (int i = 1; i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget())
            placed.append(widget);
    }
    // The layout is left alone when it already holds these cards in this order. With A and B
    // placed, a list of B, A is laid out again.
    if (placed == cards)
        return;
    // Only the layout items are deleted, not the cards: those still wanted are added again below,
    // and those left over are deleted by refresh().
    while (layout->count() > 1)
        delete layout->takeAt(1);
    for (QWidget* card : cards)
        layout->addWidget(card);
    // The former stretch was removed with the cards, so it is put back last.
    layout->addStretch(1);
}

QAbstractButton* AgendaView::card(const std::shared_ptr<Job>& job)
{
    auto* button = new JobCard(job, JobCard::faceOf(*job));
    button->setObjectName(QStringLiteral("jobCard"));
    button->setToolTip(button->face().help);
    // The card is read as it is seen: its lines, then what its help says.
    button->setAccessibleName(Text::joinPresent(button->shownLines() << button->toolTip(), QStringLiteral(", ")));
    if (button->face().status == JobStatus::cancelled) {
        auto* faded = new QGraphicsOpacityEffect(button);
        faded->setOpacity(0.45);
        button->setGraphicsEffect(faded);
    }
    // The connection lives as long as the button, and a weak pointer keeps it from holding the job
    // in memory by itself.
    std::weak_ptr<Job> weak = job;
    connect(button, &QAbstractButton::clicked, this, [this, weak] {
        // The job may be gone, or still held elsewhere but marked deleted; a click then does
        // nothing, as it does without a navigator.
        if (const std::shared_ptr<Job> clicked = weak.lock(); clicked && m_navigator && !clicked->isDeleted())
            m_navigator->open(clicked);
    });
    return button;
}

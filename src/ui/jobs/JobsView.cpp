/*
 * Shows a searchable, filterable list of jobs beside the page of the selected one. Clicks, new
 * jobs, navigator requests and deletions all end in select(), which aligns the list's row, records
 * m_selection and has refreshDetail() rebind or build the page. m_selection is kept apart from the
 * list's own selection, so a job hidden by the search stays on its page. New jobs and requests
 * clear the search and the filter before selecting, so that the row can appear.
 */
#include "JobsView.h"

#include "environment/Navigator.h"
#include "jobs/JobDetailView.h"
#include "kit/AccessibleNames.h"
#include "kit/EmptyStateView.h"
#include "kit/Fonts.h"
#include "kit/JobRow.h"
#include "kit/KitLabel.h"
#include "kit/ListColumn.h"
#include "kit/PageStack.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "kit/Theme.h"

#include "library/Library.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/LocaleFormat.h"
#include "queries/JobList.h"
#include "queries/JobPageText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

namespace {

// The list's rows carry the price's help, as the row widget does.
class JobListView final : public RecordListView {
public:
    using RecordListView::RecordListView;

protected:
    // Tooltip events are answered here from the record under the pointer and end here, with the
    // tip hidden where there is no row or no help text; other events go on to the base class. The
    // casts rely on this list being given a RecordListModel that holds jobs.
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            const auto* listModel = static_cast<const RecordListModel*>(model());
            const auto record = index.isValid() ? listModel->recordAt(index.row()) : nullptr;
            const QString text = record
                ? JobRow::helpAt(visualRect(index), static_cast<const Job&>(*record), true, help->pos())
                : QString();
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), text, viewport());
            return true;
        }
        return RecordListView::viewportEvent(event);
    }
};

} // namespace

JobsView::JobsView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    Navigator* navigator, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_navigator(navigator),
      m_model(JobList::makeModel(*context))
{
    setObjectName(QStringLiteral("jobsView"));
    const ListColumn parts = ListColumn::make(
        this, QStringLiteral("Interventions"), columnWidth, QStringLiteral("jobsColumn"), QStringLiteral("jobCount"));
    QWidget* column = parts.column;
    QVBoxLayout* stack = parts.stack;
    QHBoxLayout* title = parts.title;
    m_count = parts.count;
    if (m_wiring.actions.pickVehicle) {
        auto* add = new QPushButton(column);
        add->setObjectName(QStringLiteral("newJobButton"));
        add->setToolTip(QStringLiteral("Nouvelle intervention"));
        add->setAccessibleName(add->toolTip());
        PrimaryButtonStyle::apply(add, QStringLiteral("plus"));
        connect(add, &QPushButton::clicked, this, [this] {
            // The picker answers after this handler has returned, when the view may be gone; the
            // QPointer is then null and the choice is dropped.
            const QPointer<JobsView> self(this);
            m_wiring.actions.pickVehicle(this, [self](const std::shared_ptr<Vehicle>& vehicle) {
                if (self && vehicle)
                    self->newJob(vehicle);
            });
        });
        title->addWidget(add);
    }

    m_search = new SearchField(QStringLiteral("Client, plaque, ECU…"), column);
    m_search->setObjectName(QStringLiteral("jobSearch"));
    stack->addWidget(m_search);

    m_status = new QComboBox(column);
    m_status->setObjectName(QStringLiteral("jobStatusFilter"));
    AccessibleNames::give(m_status, QStringLiteral("Statut"));
    // -1 stands for "no filter" in the item data, so no JobStatus may take a negative value: the
    // handler below reads negative data as nullopt, and setStatusFilter looks up -1 to return to
    // "Tous".
    m_status->addItem(QStringLiteral("Tous"), -1);
    for (const JobStatus status : {JobStatus::planned, JobStatus::inProgress, JobStatus::done, JobStatus::cancelled})
        m_status->addItem(rawText(status), int(status));
    stack->addWidget(m_status);

    m_list = new JobListView(
        m_model.get(), JobRow::heightWithVehicle,
        [](QPainter& painter, const QRect& rect, const Record& record, bool) {
            JobRow::paint(painter, rect, static_cast<const Job&>(record), true);
        },
        column);
    m_list->setObjectName(QStringLiteral("jobList"));
    m_model->setRowText<Job>([](const Job& job) { return JobList::rowText(job, true, LocaleFormat::belgianFrench); });
    m_empty = parts.addList(m_list, QStringLiteral("jobListEmpty"), 16);
    m_detailLayout = parts.addDetail(this);

    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_model->setQuery(text);
        refreshCounts();
    });
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const int raw = m_status->itemData(index).toInt();
        setStatusFilter(raw < 0 ? std::nullopt : std::optional<JobStatus>(static_cast<JobStatus>(raw)));
    });
    connect(m_list, &RecordListView::selectedRecordChanged, this, [this] {
        const auto picked = std::static_pointer_cast<Job>(m_list->selectedRecord());
        // A job that the search or the filter hides, or that leaves the list, stays shown: only a click, a new job,
        // a request or the deletion change the page.
        if (picked)
            select(picked);
    });
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, [this] {
        // A job selected before the list had its row (a new one) takes its row as soon as it has one.
        if (m_selection && m_list->selectedRecord() != m_selection)
            m_list->selectRecord(m_selection.get());
        refreshCounts();
    });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, &JobsView::refreshCounts);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &JobsView::refreshCounts);
    // Covers a shown job deleted from anywhere: once the context reports a change to jobs, a
    // deleted selection gives way to the placeholder. Changes to other record types are ignored.
    connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
        if (type != RecordType::job)
            return;
        refreshCounts();
        if (m_selection && m_selection->isDeleted())
            select(nullptr);
    });
    if (m_navigator)
        connect(m_navigator, &Navigator::jobChanged, this, [this] {
            // A request made while the view is hidden stays in the navigator until showEvent takes
            // it.
            if (isVisible())
                takeRequest();
        });

    // Nothing is selected yet, so this first pass sets the counts and puts the placeholder in the
    // detail area.
    refreshCounts();
    refreshDetail();
}

JobsView::~JobsView() = default;

void JobsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takeRequest();
}

// Null while the placeholder is shown, and also when the stack's current page is something other
// than a job page. In both cases refreshDetail() builds a new stack instead of rebinding.
JobDetailView* JobsView::page() const
{
    auto* pages = qobject_cast<PageStack*>(m_detail);
    return pages ? qobject_cast<JobDetailView*>(pages->currentPage()) : nullptr;
}

QString JobsView::search() const
{
    return m_search->text();
}

void JobsView::setSearch(const QString& text)
{
    m_search->setText(text);
}

// Serves both the user's choice and calls from code. Moving the combo box here does not emit
// activated, so the handler that calls this method is not entered again.
void JobsView::setStatusFilter(std::optional<JobStatus> status)
{
    m_statusFilter = status;
    const int index = m_status->findData(status ? int(*status) : -1);
    if (m_status->currentIndex() != index)
        m_status->setCurrentIndex(index);
    JobList::setStatusFilter(*m_model, status);
    refreshCounts();
}

// A deleted job is treated like no job and brings back the placeholder.
void JobsView::setSelection(const std::shared_ptr<Job>& job)
{
    select(job && !job->isDeleted() ? job : nullptr);
}

// The row is aligned even when the job is already the selection, since the list may have lost it
// to a filter. If selectRecord signals its change, the handler comes back here with the same job
// and does the work; the outer call then stops at the equality test.
void JobsView::select(const std::shared_ptr<Job>& job)
{
    if (m_list->selectedRecord() != job)
        m_list->selectRecord(job.get());
    if (job == m_selection)
        return;
    m_selection = job;
    refreshDetail();
}

// The new job starts with the vehicle's mileage and is attached through the vehicle. It may not
// have its row yet when it is selected; the rowsInserted handler then gives it one.
void JobsView::newJob(const std::shared_ptr<Vehicle>& vehicle)
{
    if (!vehicle || vehicle->isDeleted())
        return;
    auto job = std::make_shared<Job>();
    job->setMileage(vehicle->mileage());
    vehicle->appendJob(job);
    setSearch(QString());
    setStatusFilter(std::nullopt);
    select(job);
}

void JobsView::takeRequest()
{
    if (!m_navigator)
        return;
    const auto waiting = m_navigator->job();
    if (!waiting)
        return;
    setSearch(QString());
    setStatusFilter(std::nullopt);
    // The store lists a job inserted in this turn at the next one; the selection then takes its row.
    setSelection(waiting);
    // Clearing the request marks it as served; otherwise the next showing of the view would jump
    // back to this job and reset the search again.
    m_navigator->setJob(nullptr);
}

// The page lets go of the job first, and the removal follows after deletionDelay. The delayed step
// holds the job and the context rather than the view, so it uses none of the view's members.
void JobsView::deleteShown()
{
    const auto job = m_selection;
    select(nullptr);
    if (!job)
        return;
    ModelContext* context = m_context;
    m_environment.delay(deletionDelay, context, [job, context] {
        // Checked again after the delay, because the job may have been deleted or have left this
        // context in the meantime.
        if (!job->isDeleted() && job->modelContext() == context)
            Library::remove(job, *context);
    });
}

void JobsView::refreshDetail()
{
    QWidget* shown = nullptr;
    if (m_selection) {
        if (JobDetailView* current = page()) {
            current->setJob(m_selection);
            // The cast holds because page() returns a page only when m_detail is a PageStack. The
            // stack is told the new record along with the page, so both refer to the same job.
            static_cast<PageStack*>(m_detail)->setRecord(current, m_selection);
            return;
        }
        // In place before the page is made in it: moving a whole page into the window styles each of its widgets again.
        auto* pages = new PageStack(m_context);
        pages->setObjectName(QStringLiteral("jobPages"));
        ListColumn::replaceDetail(m_detailLayout, m_detail, pages);
        const QPointer<JobsView> self(this);
        auto* page = new JobDetailView(
            m_environment, m_wiring, m_context, m_selection,
            [self] {
                if (self)
                    self->deleteShown();
            },
            pages->pageParent());
        // The title is given as a text for now and as a callback for later changes, such as a
        // switch to another vehicle's job. The callback returns an empty text once the page is
        // gone.
        pages->push({page, page->navigationTitle(), m_selection, page->toolbarItems(),
            [page = QPointer<JobDetailView>(page)] { return page ? page->navigationTitle() : QString(); }});
        return;
    } else {
        shown = new EmptyStateView(QStringLiteral("Sélectionnez une intervention"),
            QStringLiteral("Retrouvez ici toutes vos reprogrammations avec leurs fichiers avant / après."),
            QStringLiteral("bolt.car"));
        shown->setObjectName(QStringLiteral("jobPlaceholder"));
    }
    ListColumn::replaceDetail(m_detailLayout, m_detail, shown);
}

void JobsView::refreshCounts()
{
    // The total ignores search and filter, while rowCount() counts the rows left by them. With 40
    // jobs and a search that matches none, emptyText gets true and the last argument is false;
    // with no jobs at all, both are false. The empty text can thus tell an empty library from a
    // search without results.
    const qsizetype all = m_context->fetchCount<Job>();
    ListColumn::showList(m_count, all, m_list, m_empty, JobList::emptyText(all > 0), m_model->rowCount() > 0);
}

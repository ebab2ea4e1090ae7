#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include "model/JobStatus.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Job;
class JobDetailView;
class ModelContext;
class Navigator;
class PageStack;
class RecordListModel;
class RecordListView;
class SearchField;
class Vehicle;

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The jobs section: every job of the library, newest first, with their count, the search and the status filter,
// beside the selected job's page. New jobs start here from a picked vehicle; a job another screen asks for through
// the navigator is shown here; the shown job is deleted here when its page asks, a moment after its page has left
// the screen.
class JobsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 420;
    // How long the deletion waits after the page has left.
    static constexpr std::chrono::milliseconds deletionDelay{300};

    // The context and the navigator must outlive the screen.
    JobsView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context, Navigator* navigator,
        QWidget* parent = nullptr);
    ~JobsView() override;

    std::shared_ptr<Job> selection() const { return m_selection; }
    // Shows the job's page and selects its row when it is listed; none shows the placeholder.
    void setSelection(const std::shared_ptr<Job>& job);

    QString search() const;
    void setSearch(const QString& text);
    std::optional<JobStatus> statusFilter() const { return m_statusFilter; }
    void setStatusFilter(std::optional<JobStatus> status);

    // A new job with the record's defaults and the vehicle's mileage, listed (search and filter emptied) and shown.
    void newJob(const std::shared_ptr<Vehicle>& vehicle);
    // Takes the job waiting in the navigator's slot, if any.
    void takeRequest();
    // The page's deletion: the page leaves at once, the job a moment later.
    void deleteShown();

    RecordListModel* model() const { return m_model.get(); }
    RecordListView* list() const { return m_list; }
    // The job page's stack, or the placeholder.
    QWidget* detail() const { return m_detail; }
    JobDetailView* page() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void select(const std::shared_ptr<Job>& job);
    void refreshDetail();
    void refreshCounts();

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    QPointer<Navigator> m_navigator;
    std::unique_ptr<RecordListModel> m_model;
    std::shared_ptr<Job> m_selection;
    std::optional<JobStatus> m_statusFilter;

    QLabel* m_count;
    SearchField* m_search;
    QComboBox* m_status;
    RecordListView* m_list;
    QLabel* m_empty;
    QVBoxLayout* m_detailLayout;
    QWidget* m_detail = nullptr;
};

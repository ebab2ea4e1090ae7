#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Client;
class ModelContext;
class RecordListModel;
class RecordListView;
class SearchField;

class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

// The clients section: the list of all clients in people's order with their count, the new-client button, the
// notice of intake forms waiting on the server and the search, beside the selected client's record. It owns the one
// confirmation that deletes a client; a client with a numbered billing document is refused for its ten-year
// retention.
class ClientsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 310;
    static constexpr int rowHeight = 44;

    ClientsView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        std::function<void()> onNewClient, QWidget* parent = nullptr);
    ~ClientsView() override;

    std::shared_ptr<Client> selection() const { return m_selection; }
    // Selects the client in the list and shows its record; none shows the placeholder.
    void setSelection(const std::shared_ptr<Client>& client);

    // The number of intake forms waiting on the server; below 1 hides the notice.
    void setPendingRequests(int count);
    // The client an accepted intake form created: selected when it is already in the store.
    void intakeAccepted(const QString& uuid);

    // Asks for the client's deletion; the dialog decides.
    void confirmDeletion(const std::shared_ptr<Client>& client);
    QMessageBox* deletionDialog() const { return m_deletionDialog; }

    RecordListModel* model() const { return m_model.get(); }
    RecordListView* list() const { return m_list; }
    QWidget* detail() const { return m_detail; }

signals:
    // The user or the store changed the selection.
    void selectionChanged(const std::shared_ptr<Client>& client);

private:
    // The notice of the intake forms waiting; it opens the intake sheet where one is assembled.
    void makeIntakeNotice(QWidget* column, const std::function<void()>& showIntake);
    void select(const std::shared_ptr<Client>& client, bool fromOutside);
    void refreshDetail();
    void refreshCounts();
    void deleteConfirmed();

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    std::unique_ptr<RecordListModel> m_model;
    std::shared_ptr<Client> m_selection;
    std::shared_ptr<Client> m_clientToDelete;

    QLabel* m_count;
    QPushButton* m_notice;
    SearchField* m_search;
    RecordListView* m_list;
    QLabel* m_empty;
    QVBoxLayout* m_detailLayout;
    QWidget* m_detail = nullptr;
    QPointer<QMessageBox> m_deletionDialog;
};

#pragma once

#include "clients/ClientEditor.h"
#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Avatar;
class Client;
class Job;
class ModelContext;
class PageStack;
class Record;
class StatCard;
class Vehicle;

class QDialog;
class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

// The record of one client: its identity with the edit and delete commands, four figures, the contact, billing
// and notes cards with the call and write links, one card per vehicle, oldest first, with the command that adds a
// vehicle, and the client's documents. It is a stack: a job opened or started from a vehicle card shows its page
// over the record. Built afresh for each selected client; it follows the store while the record itself is shown, in
// place: the figures and the header take their new values, only the cards whose texts changed are made again, and of
// the vehicle cards only those of a vehicle added, removed or changed (with its jobs and files) are touched; the
// documents follow the store themselves. It never deletes the client itself: its delete command asks the list.
class ClientDetailView : public QWidget {
    Q_OBJECT

public:
    ClientDetailView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        std::shared_ptr<Client> client, std::function<void()> onDelete, QWidget* parent = nullptr);
    ~ClientDetailView() override;

    const std::shared_ptr<Client>& client() const { return m_client; }

    // "tel:" and the phone without any white space; none for an empty phone or an address that cannot be made.
    static std::optional<QUrl> phoneLink(const QString& phone);
    // "mailto:" and the e-mail as stored; none for an empty e-mail or an address that cannot be made.
    static std::optional<QUrl> mailLink(const QString& email);
    // "Client depuis le <date>", then " · " and the company when there is one.
    static QString sinceLine(const Client& client);
    // The client's vehicles by creation date, oldest first; equal dates keep the client's order.
    static QList<std::shared_ptr<Vehicle>> vehiclesInOrder(const Client& client);

    // Attaches a new vehicle with its defaults to the client and opens its editor.
    void addVehicle();
    // Creates a job on the vehicle carrying its mileage alone and shows its page.
    void newJob(const std::shared_ptr<Vehicle>& vehicle);
    // Shows the job's page over the record.
    void openJob(const std::shared_ptr<Job>& job);
    // Asks whether to delete the vehicle; the dialog deletes it at once on confirmation.
    void confirmVehicleDeletion(const std::shared_ptr<Vehicle>& vehicle);

    PageStack* stack() const { return m_stack; }
    ClientEditor* clientEditor() const { return m_clientEditor; }
    QDialog* vehicleEditor() const { return m_vehicleEditor; }
    QMessageBox* vehicleDeletionDialog() const { return m_vehicleDialog; }

private:
    // The vehicle whose card shows the vehicle, job or file; none for another record or one without its owner.
    static Vehicle* vehicleOf(Record* record);
    bool concerns(Record* record) const;
    void scheduleRefresh();
    void editVehicle(const std::shared_ptr<Vehicle>& vehicle);
    void build();
    void refresh();
    // Puts fresh in the place of shown, which goes.
    static void replace(QPointer<QWidget>& shown, QWidget* fresh);
    QStringList headerTexts() const;
    QStringList cardTexts() const;
    QWidget* header();
    void showHeaderTexts();
    QWidget* stats();
    void showFigures();
    QWidget* infoCards();
    QWidget* vehiclesSection();
    void showVehicles();
    // The card of one vehicle, from the window's wiring.
    struct ShownCard {
        std::shared_ptr<Vehicle> vehicle;
        VehicleCardView view;
    };
    ShownCard vehicleCard(const std::shared_ptr<Vehicle>& vehicle);
    QWidget* linkButton(const QString& objectName, const QString& text, const std::optional<QUrl>& url);
    void openUrl(const QUrl& url);

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    std::shared_ptr<Client> m_client;
    std::function<void()> m_onDelete;
    PageStack* m_stack;
    QScrollArea* m_scroll;
    bool m_refreshQueued = false;
    bool m_stale = false;
    Avatar* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_since = nullptr;
    QPointer<QWidget> m_infoCards;
    // The texts the header shows and the cards were made from.
    QStringList m_headerTexts;
    QStringList m_cardTexts;
    std::array<StatCard*, 4> m_figures{};
    // The vehicle cards in their order, or the card saying there is none.
    QVBoxLayout* m_vehicleColumn = nullptr;
    QList<ShownCard> m_vehicleCards;
    QPointer<QWidget> m_noVehicle;
    // The vehicles whose own fields, jobs or files changed since their cards were last brought up to date.
    QSet<const Vehicle*> m_staleVehicles;
    QPointer<ClientEditor> m_clientEditor;
    QPointer<QDialog> m_vehicleEditor;
    QPointer<QMessageBox> m_vehicleDialog;
};

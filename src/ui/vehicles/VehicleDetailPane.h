#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "kit/PageStack.h"
#include "vehicles/VehicleEditor.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Job;
class ModelContext;
class Navigator;
class Vehicle;

class QScrollArea;
class QVBoxLayout;
class VehicleCard;

// The detail side of the vehicles section for one vehicle: a stack whose root shows the owner with the way to the
// client's record and the vehicle's card, and above which the job pages are pushed. It opens the vehicle editor,
// creates jobs, and deletes a job or the vehicle once the user has confirmed: the page leaves the screen first and
// the record goes a moment later, even when the pane is gone by then.
class VehicleDetailPane : public QWidget {
    Q_OBJECT

public:
    // The job deletion waits this long after the page has left, the vehicle's after the pane has.
    static constexpr std::chrono::milliseconds jobDeletionDelay{300};
    static constexpr std::chrono::milliseconds vehicleDeletionDelay{200};

    // onDeleted is called once the user has confirmed the vehicle's deletion, before the vehicle is deleted.
    VehicleDetailPane(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        Navigator* navigator, std::shared_ptr<Vehicle> vehicle, std::function<void()> onDeleted,
        QWidget* parent = nullptr);
    ~VehicleDetailPane() override;

    const std::shared_ptr<Vehicle>& vehicle() const { return m_vehicle; }
    PageStack* stack() const { return m_stack; }

    // Pushes the job's page above the root.
    void showJob(const std::shared_ptr<Job>& job);
    // A job with the record's defaults and the vehicle's mileage, attached to the vehicle and shown.
    void newJob();
    // Back to the root, then the job leaves the store after jobDeletionDelay.
    void deleteJob(const std::shared_ptr<Job>& job);
    void edit();
    // Asks "Supprimer ce véhicule ?"; "Supprimer" calls onDeleted, then deletes the vehicle after
    // vehicleDeletionDelay.
    void confirmDeletion();

    VehicleEditor* editor() const { return m_editor; }
    QMessageBox* deletionDialog() const { return m_deletionDialog; }

private:
    bool concerns(const Record& record) const;
    void queueRebuild();
    void rebuild();
    QWidget* ownerStrip();

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    Navigator* m_navigator;
    std::shared_ptr<Vehicle> m_vehicle;
    std::function<void()> m_onDeleted;
    PageStack* m_stack;
    QScrollArea* m_root;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_ownerStrip;
    QPointer<VehicleCard> m_card;
    bool m_stale = false;
    bool m_rebuildQueued = false;
    QPointer<VehicleEditor> m_editor;
    QPointer<QMessageBox> m_deletionDialog;
};

#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "vehicles/VehicleDetailPane.h"

#include <QWidget>

#include <memory>
#include <optional>

class ModelContext;
class Navigator;
class RecordListModel;
class RecordListView;
class SearchField;
class Vehicle;

class QComboBox;
class QLabel;
class QVBoxLayout;

// The vehicles section: every vehicle of the library by name with their count, a search over name, engine, plate,
// VIN, control units and owner (also without separators), a fuel filter, beside the selected vehicle's pane. It
// shows the vehicle another screen asks for through the navigator. The selection changes only by a click, a
// request or a deletion; a search or filter that hides the selected vehicle leaves its pane shown.
class VehiclesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 380;
    static constexpr int rowHeight = 42;

    // The options are handed to each vehicle's pane.
    VehiclesView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        Navigator* navigator, QWidget* parent = nullptr);
    ~VehiclesView() override;

    std::shared_ptr<Vehicle> selection() const { return m_selection; }
    // Selects the vehicle, or shows the placeholder with none; a deleted vehicle counts as none.
    void setSelection(const std::shared_ptr<Vehicle>& vehicle);

    // The fuel filter; none lists every fuel.
    std::optional<QString> fuel() const { return m_fuel; }
    void setFuel(const std::optional<QString>& fuel);
    // The filter's entries after "Tous les carburants".
    QStringList fuelChoices() const { return m_fuelChoices; }

    RecordListModel* model() const { return m_model.get(); }
    RecordListView* list() const { return m_list; }
    SearchField* search() const { return m_search; }
    // The vehicle's pane or the placeholder.
    QWidget* detail() const { return m_detail; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeRequest();
    void refreshDetail();
    void refreshCounts();
    void refreshFuelChoices();
    void showFuel();

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    Navigator* m_navigator;
    std::unique_ptr<RecordListModel> m_model;
    std::shared_ptr<Vehicle> m_selection;
    std::optional<QString> m_fuel;
    QStringList m_fuelChoices;

    QLabel* m_count;
    SearchField* m_search;
    QComboBox* m_fuelFilter;
    RecordListView* m_list;
    QLabel* m_empty;
    QVBoxLayout* m_detailLayout;
    QWidget* m_detail = nullptr;
};

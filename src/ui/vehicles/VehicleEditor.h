#pragma once

#include "kit/EditorSheet.h"

#include <memory>

class Vehicle;

// The vehicle form: identity, technical data with the catalogue's fuels and gearboxes, stock power and notes,
// headed by the vehicle's name. The year shows as plain digits; mileage, power and torque grouped.
class VehicleEditor : public EditorSheet {
    Q_OBJECT

public:
    explicit VehicleEditor(std::shared_ptr<Vehicle> vehicle, QWidget* parent = nullptr);

    const std::shared_ptr<Vehicle>& vehicle() const { return m_vehicle; }

private:
    std::shared_ptr<Vehicle> m_vehicle;
};

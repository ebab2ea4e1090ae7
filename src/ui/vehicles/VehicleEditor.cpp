/*
 * Builds the vehicle form from top to bottom in one constructor, with each field tied to a getter
 * and setter pair of the same vehicle through bindProperty. Sections are added in the order they
 * appear, and each section's layout is passed to the calls that fill it.
 */
#include "VehicleEditor.h"

#include "model/Catalog.h"
#include "model/Vehicle.h"

// The base class is initialised before m_vehicle, so the title callback copies the shared pointer
// while the parameter still holds it. Only the last initialiser moves it away.
VehicleEditor::VehicleEditor(std::shared_ptr<Vehicle> vehicle, QWidget* parent)
    : EditorSheet(
        vehicle, QStringLiteral("Véhicule"), [vehicle] { return vehicle->displayName(); }, parent),
      m_vehicle(std::move(vehicle))
{
    setObjectName(QStringLiteral("vehicleEditor"));
    // The parameter is empty by now, its pointer having moved into m_vehicle. The bindings must
    // therefore be made from the member.
    const auto& v = m_vehicle;

    QFormLayout* identity = addSection(QStringLiteral("Véhicule"));
    addTextField(identity, QStringLiteral("Marque"), QStringLiteral("brand"),
        bindProperty(v, &Vehicle::brand, &Vehicle::setBrand));
    addTextField(identity, QStringLiteral("Modèle"), QStringLiteral("model"),
        bindProperty(v, &Vehicle::model, &Vehicle::setModel));
    addTextField(identity, QStringLiteral("Motorisation (ex. 2.0 TDI 150)"), QStringLiteral("engine"),
        bindProperty(v, &Vehicle::engine, &Vehicle::setEngine));
    // The flag is the digit grouping: false keeps a year as 2019, while the mileage, power and
    // torque below pass true.
    addIntField(identity, QStringLiteral("Année"), QStringLiteral("year"), false,
        bindProperty(v, &Vehicle::year, &Vehicle::setYear));
    addTextField(identity, QStringLiteral("Plaque"), QStringLiteral("plate"),
        bindProperty(v, &Vehicle::plate, &Vehicle::setPlate));
    addTextField(identity, QStringLiteral("VIN / N° de châssis"), QStringLiteral("vin"),
        bindProperty(v, &Vehicle::vin, &Vehicle::setVin));

    QFormLayout* technical = addSection(QStringLiteral("Technique"));
    addPicker(technical, QStringLiteral("Carburant"), QStringLiteral("fuel"), Catalog::fuels(),
        bindProperty(v, &Vehicle::fuel, &Vehicle::setFuel));
    addPicker(technical, QStringLiteral("Boîte"), QStringLiteral("gearbox"), Catalog::gearboxes(),
        bindProperty(v, &Vehicle::gearbox, &Vehicle::setGearbox));
    addTextField(technical, QStringLiteral("Calculateur moteur (ex. Bosch EDC17C64)"), QStringLiteral("ecu"),
        bindProperty(v, &Vehicle::ecu, &Vehicle::setEcu));
    addTextField(technical, QStringLiteral("Calculateur boîte (ex. DQ381)"), QStringLiteral("tcu"),
        bindProperty(v, &Vehicle::tcu, &Vehicle::setTcu));
    addIntField(technical, QStringLiteral("Kilométrage"), QStringLiteral("mileage"), true,
        bindProperty(v, &Vehicle::mileage, &Vehicle::setMileage));

    QFormLayout* stock = addSection(QStringLiteral("Valeurs d'origine"));
    addIntField(stock, QStringLiteral("Puissance (ch)"), QStringLiteral("stockHP"), true,
        bindProperty(v, &Vehicle::stockHP, &Vehicle::setStockHP));
    addIntField(stock, QStringLiteral("Couple (Nm)"), QStringLiteral("stockNm"), true,
        bindProperty(v, &Vehicle::stockNm, &Vehicle::setStockNm));

    // The section is created inside the call, as no other field needs its layout.
    addNotes(addSection(QStringLiteral("Notes")), QStringLiteral("notes"), 70,
        bindProperty(v, &Vehicle::notes, &Vehicle::setNotes));
}

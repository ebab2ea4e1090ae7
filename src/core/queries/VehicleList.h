#pragma once

#include "RecordListModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Vehicle;

// What the vehicles section shows, apart from its widgets: the search over its vehicles with the compact fallback,
// their order by name, the fuel filter and its choices, and the texts of a row.
namespace VehicleList {

// The search fallback of the vehicle list and of the vehicle picker: case and accents folded (which also puts the
// text in lower case), then only letters, marks and digits kept. "AB-123-CD" gives "ab123cd", "Citroën C3"
// "citroenc3". The live lists fold their keys the same way.
QString compact(const QString& text);

// Name, engine, plate, VIN, engine and gearbox control units and the owner's name, joined by single blanks (empty
// fields included).
QString searchText(const Vehicle& vehicle);

// The live list over every vehicle of a context, searched on searchText() with the compact fallback, by display
// name in the current locale's order with case set aside; vehicles whose names compare equal keep the store's
// order.
std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent = nullptr);
// What every live list of this kind is made from; RecordListModel::makeKeysAhead takes it.
RecordListModel::Setup setup();

// Lists only the vehicles of exactly that fuel; none lists every fuel.
void setFuel(RecordListModel& model, const std::optional<QString>& fuel);

// The fuels the vehicles have, without empty ones or repeats, in code-point order (so "Électrique" comes last).
QStringList fuelChoices(const QList<std::shared_ptr<Vehicle>>& vehicles);
// The same over every live vehicle of the context.
QStringList fuelChoices(const ModelContext& context);

// The row's second line: the owner's name and the engine, the empty ones left out, joined by " · ".
QString subtitle(const Vehicle& vehicle);
// "n interv.", or "—" for a vehicle without jobs.
QString jobCount(const Vehicle& vehicle);
// The row as assistive technology reads it: the name, the second line, the plate and the count of jobs.
QString rowText(const Vehicle& vehicle);
// What covers an empty list: "Aucun résultat" when vehicles exist but none is listed, else how to add one.
QString emptyText(bool hasVehicles);

} // namespace VehicleList

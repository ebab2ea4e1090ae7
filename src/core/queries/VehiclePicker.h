#pragma once

#include "RecordListModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class Vehicle;

// What the vehicle picker of a new job lists, apart from its widgets: the library's vehicles that match the search,
// the most recently active first, at most 60.
namespace VehiclePicker {

inline constexpr int maxHits = 60;

// Name, engine, plate, VIN and the owner's name, joined by single blanks. The control units are not searched.
QString searchText(const Vehicle& vehicle);

// The latest date among the vehicle's jobs, whatever their status and future ones included; the vehicle's own
// creation when it has no job.
QDateTime lastActivity(const Vehicle& vehicle);
// The same moment in milliseconds since the epoch, without a local-time conversion of each job's date.
qint64 lastActivityMoment(const Vehicle& vehicle);

// The live list over every vehicle of a context, searched on searchText() with the compact fallback of the vehicle
// list, most recently active first; equal moments keep the store's order.
std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent = nullptr);

// The first maxHits rows of the model.
QList<std::shared_ptr<Vehicle>> hits(const RecordListModel& model);

} // namespace VehiclePicker

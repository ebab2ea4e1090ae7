#pragma once

#include "RecordListModel.h"

// Which records of a list read a changed record of another type in their search text, for RecordListModel.
namespace RecordReaders {

// A job's text reads its vehicle and the vehicle's owner.
void jobsReading(Record& changed, const std::function<void(Record&)>& reader);
// A vehicle's text reads its owner.
void vehiclesReading(Record& changed, const std::function<void(Record&)>& reader);
// A vehicle's text reads its owner, and its place by last activity the dates of its jobs.
void vehiclesByActivityReading(Record& changed, const std::function<void(Record&)>& reader);
// A client's text reads its vehicles.
void clientsReading(Record& changed, const std::function<void(Record&)>& reader);

} // namespace RecordReaders

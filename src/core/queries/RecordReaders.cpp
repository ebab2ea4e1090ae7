/*
 * Walks from a changed client, vehicle or job to the related records of a list, passing each to
 * the callback during the walk; a type that a function does not handle calls back nothing.
 */
#include "RecordReaders.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

namespace RecordReaders {

void jobsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::vehicle) {
        for (const auto& job : static_cast<Vehicle&>(changed).jobs())
            reader(*job);
    } else if (changed.type() == RecordType::client) {
        // Two vehicles with three and two jobs give five calls; a client without vehicles gives
        // none.
        for (const auto& vehicle : static_cast<Client&>(changed).vehicles()) {
            for (const auto& job : vehicle->jobs())
                reader(*job);
        }
    }
}

void vehiclesReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::client) {
        for (const auto& vehicle : static_cast<Client&>(changed).vehicles())
            reader(*vehicle);
    }
}

void vehiclesByActivityReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::job) {
        // A job without a vehicle calls back nothing.
        if (const auto vehicle = static_cast<Job&>(changed).vehicle())
            reader(*vehicle);
        return;
    }
    // Of the remaining types, only a client leads to vehicles here.
    vehiclesReading(changed, reader);
}

void clientsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::vehicle) {
        // A vehicle without an owner concerns no client.
        if (const auto owner = static_cast<Vehicle&>(changed).client())
            reader(*owner);
    }
}

} // namespace RecordReaders

#pragma once

#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"

#include <QString>

#include <memory>

namespace BenchSupport {

// The i-th client of a workshop with one vehicle and one job, inserted into the context; gives the job.
inline std::shared_ptr<Job> addClientTree(ModelContext& context, int i)
{
    auto client = std::make_shared<Client>();
    client->setLastName(QStringLiteral("Client %1").arg(i));
    client->setCity(QStringLiteral("Liège"));
    context.insert(client);
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Audi"));
    vehicle->setModel(QStringLiteral("A3"));
    vehicle->setClient(client);
    auto job = std::make_shared<Job>();
    job->setService(QStringLiteral("Stage 1"));
    job->setPrice(450.0);
    job->setVehicle(vehicle);
    return job;
}

} // namespace BenchSupport

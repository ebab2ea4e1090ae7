#pragma once

#include "model/Client.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QDateTime>

#include <memory>

// A job of 00:30 on 5 March 2026 in Brussels on a Volkswagen Golf of Jean Dupont, 150 ch / 320 Nm tuned to
// 190 ch / 400 Nm, with a stock read and a tuned file.
namespace SheetFixtures {

// A job with what owns it: outside a store a record keeps its children alive, not its parents.
struct Scene {
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;

    Job* operator->() const { return job.get(); }
    Job& operator*() const { return *job; }
    operator std::shared_ptr<Job>() const { return job; }
    operator std::shared_ptr<const Job>() const { return job; }
};

inline Scene job(bool withVehicle = true, bool withClient = true)
{
    Scene scene;
    auto result = std::make_shared<Job>();
    scene.job = result;
    result->setDate(QDateTime(QDate(2026, 3, 5), QTime(0, 30)));
    result->setTunedHP(190);
    result->setTunedNm(400);
    if (withVehicle) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("Volkswagen"));
        vehicle->setModel(QStringLiteral("Golf"));
        vehicle->setPlate(QStringLiteral("1-abc-123"));
        vehicle->setEngine(QStringLiteral("2.0 TDI"));
        vehicle->setEcu(QStringLiteral("EDC17C64"));
        vehicle->setStockHP(150);
        vehicle->setStockNm(320);
        if (withClient) {
            auto client = std::make_shared<Client>();
            client->setFirstName(QStringLiteral("Jean"));
            client->setLastName(QStringLiteral("Dupont"));
            vehicle->setClient(client);
            scene.client = client;
        }
        result->setVehicle(vehicle);
        scene.vehicle = vehicle;
    }
    return scene;
}

inline std::shared_ptr<TuneFile> file(FileKind kind, const QString& name, int minutesAfter = 0)
{
    auto result
        = std::make_shared<TuneFile>(kind, name, QStringLiteral("x/") + name, 2097152, QString(64, QLatin1Char('c')));
    result->setAddedAt(QDateTime(QDate(2026, 3, 5), QTime(9, 0)).addSecs(60 * minutesAfter));
    return result;
}

} // namespace SheetFixtures

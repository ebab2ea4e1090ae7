/*
 * Builds a fixed set of sample records in the given store, dated back from the moment passed in,
 * so the same moment gives the same data. Clients are inserted first; vehicles are then appended
 * to clients, jobs to vehicles and files to jobs, without an insert of their own. One job number
 * running across all vehicles picks dates, services, statuses, prices, payment and files through
 * remainders, which varies the cases without random values.
 */
#pragma once

#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QDateTime>

#include <memory>

// A small workshop for the screenshots left for review: six clients, their vehicles and a year of jobs in every
// status, priced, paid or not, with stored files on some of them. Returns the first client, the most complete one.
inline std::shared_ptr<Client> seedWorkshop(ModelContext& context, const QDateTime& now)
{
    // The literals end in a null character, which QString::fromUtf16 needs to find the end when it
    // is given no length.
    struct Person {
        const char16_t* first;
        const char16_t* last;
        const char16_t* phone;
        const char16_t* email;
    };
    const Person people[] = {
        {u"Hélène", u"Dubois", u"+32 470 12 34 56", u"helene.dubois@example.be"},
        {u"Jan", u"Peeters", u"+32 478 22 33 44", u"jan@peeters.be"},
        {u"Sophie", u"Lambert", u"", u"sophie.lambert@example.be"},
        {u"Ahmed", u"Benali", u"+32 485 10 20 30", u""},
        {u"Pieter", u"Claes", u"+32 496 55 66 77", u"pieter.claes@example.be"},
        {u"Élodie", u"Maes", u"+32 471 98 76 54", u"elodie@maes.be"},
    };
    struct Car {
        const char16_t* brand;
        const char16_t* model;
        const char16_t* engine;
        const char16_t* plate;
        qint64 stockHP;
        qint64 stockNm;
    };
    const Car cars[] = {
        {u"Volkswagen", u"Golf VII", u"2.0 TDI", u"1-abc-123", 150, 340},
        {u"Audi", u"A4 B9", u"2.0 TFSI", u"2-xyz-987", 190, 320},
        {u"BMW", u"320d", u"B47", u"1-bmw-320", 190, 400},
        {u"Peugeot", u"308", u"1.5 BlueHDi", u"", 130, 300},
        {u"Renault", u"Mégane", u"1.3 TCe", u"1-ren-140", 140, 240},
        {u"Škoda", u"Octavia", u"2.0 TDI", u"1-sko-150", 150, 360},
        {u"Mercedes", u"C 220 d", u"OM654", u"1-mer-220", 194, 400},
    };
    const QString services[] = {QStringLiteral("Reprogrammation moteur"), QStringLiteral("Reprogrammation boîte"),
        QStringLiteral("Diagnostic"), QStringLiteral("Suppression FAP")};
    // The finished status fills three of the six places, so 11 of the 21 jobs get it.
    const QString statuses[] = {QStringLiteral("Terminé"), QStringLiteral("Terminé"), QStringLiteral("En cours"),
        QStringLiteral("Planifié"), QStringLiteral("Terminé"), QStringLiteral("Annulé")};

    QList<std::shared_ptr<Client>> clients;
    // The bound repeats the number of rows in people, as does the remainder that shares out the
    // vehicles; a row more or less means changing all three.
    for (int i = 0; i < 6; ++i) {
        auto client = std::make_shared<Client>();
        client->setFirstName(QString::fromUtf16(people[i].first));
        client->setLastName(QString::fromUtf16(people[i].last));
        client->setPhone(QString::fromUtf16(people[i].phone));
        client->setEmail(QString::fromUtf16(people[i].email));
        client->setCreatedAt(now.addDays(-400 + i * 30));
        context.insert(client);
        clients << client;
    }
    // A reference into the list: nothing may be added to clients while it is in use.
    const auto& first = clients.first();
    first->setCompany(QStringLiteral("Dubois Transports SRL"));
    first->setVatNumber(QStringLiteral("BE0123456749"));
    first->setStreet(QStringLiteral("Rue de Fer 12"));
    first->setPostalCode(QStringLiteral("5000"));
    first->setCity(QStringLiteral("Namur"));
    first->setCountry(QStringLiteral("Belgique"));
    first->setNotes(QStringLiteral("Préfère être appelée après 17 h. Flotte de trois utilitaires."));

    int jobIndex = 0;
    for (int v = 0; v < 7; ++v) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QString::fromUtf16(cars[v].brand));
        vehicle->setModel(QString::fromUtf16(cars[v].model));
        vehicle->setEngine(QString::fromUtf16(cars[v].engine));
        vehicle->setPlate(QString::fromUtf16(cars[v].plate));
        vehicle->setYear(2015 + v);
        // Eleven fixed characters and six digits give the 17 characters of a VIN, from 100000 for
        // v = 0 to 108226 for v = 6.
        vehicle->setVin(QStringLiteral("WVWZZZAUZKW%1").arg(100000 + v * 1371));
        vehicle->setEcu(QStringLiteral("EDC17C%1").arg(60 + v));
        vehicle->setStockHP(cars[v].stockHP);
        vehicle->setStockNm(cars[v].stockNm);
        vehicle->setMileage(48000 + v * 21357);
        vehicle->setCreatedAt(now.addDays(-380 + v * 20));
        // The remainder sends the seventh vehicle, v = 6, back to client 0, which so ends up with
        // two.
        clients.at(v % 6)->appendVehicle(vehicle);
        // j restarts with each vehicle but jobIndex runs on, from 0 to 20, so the last job dates
        // from 340 days before now.
        for (int j = 0; j < 3; ++j, ++jobIndex) {
            auto job = std::make_shared<Job>();
            job->setDate(now.addDays(-jobIndex * 17));
            job->setService(services[jobIndex % 4]);
            job->setStatus(statuses[jobIndex % 6]);
            // Five prices in turn, from 290 to 630 (290 + 4 * 85).
            job->setPrice(290.0 + (jobIndex % 5) * 85);
            // With three jobs per vehicle, jobIndex % 3 equals j: the first job of each vehicle is
            // the unpaid one.
            job->setPaid(jobIndex % 3 != 0);
            job->setTunedHP(cars[v].stockHP + 25 + jobIndex % 20);
            job->setTunedNm(cars[v].stockNm + 60 + jobIndex % 30);
            job->setMileage(vehicle->mileage());
            vehicle->appendJob(job);
            // Even numbers get an original and a modified file: 11 jobs, 22 files.
            if (jobIndex % 2 == 0) {
                for (const FileKind kind : {FileKind::original, FileKind::modified})
                    job->appendFile(std::make_shared<TuneFile>(kind, QStringLiteral("lecture.bin"),
                        QStringLiteral("lecture.bin"), 2097152 + jobIndex, QStringLiteral("00")));
            }
        }
    }
    return first;
}

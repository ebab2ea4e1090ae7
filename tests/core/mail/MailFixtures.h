/*
 * Builds fixed sample records in memory for tests of e-mail texts and drafts: a seller, billing
 * settings, a billing document and a job with its vehicle and client. The seller feeds both the
 * settings and the document, so their details agree unless a test passes another seller to the
 * settings. Calls that return records create new ones, so a test can alter its own freely.
 */
#pragma once

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/DocumentLine.h"
#include "model/Job.h"
#include "model/PartyInfo.h"
#include "model/Vehicle.h"

#include <QDateTime>

#include <memory>

// A workshop, Marie Lambert's documents of 242,00 € and Jean Dupont's Golf, for the e-mail texts and drafts.
namespace MailFixtures {

inline PartyInfo workshop()
{
    PartyInfo party;
    party.company = QStringLiteral("Garage Dupont SRL");
    party.name = QStringLiteral("Jean Dupont");
    party.phone = QStringLiteral("04 123 45 67");
    party.website = QStringLiteral("www.dupont.be");
    party.iban = QStringLiteral("BE68539007547034");
    party.bic = QStringLiteral("GKCCBEBB");
    party.email = QStringLiteral("atelier@dupont.be");
    return party;
}

// Repeats the name, company, phone and website of workshop() in that order, so a change to one of
// those has to be made here too.
inline const QString signature
    = QStringLiteral("Bien cordialement,\nJean Dupont\nGarage Dupont SRL\n04 123 45 67\nwww.dupont.be");

inline std::shared_ptr<BillingSettings> settings(const PartyInfo& seller = workshop())
{
    auto result = std::make_shared<BillingSettings>();
    result->setSeller(seller);
    return result;
}

inline QDateTime day(int month, int dayOfMonth)
{
    // Noon keeps the calendar date the same under a time zone shift of less than twelve hours.
    return QDateTime(QDate(2026, month, dayOfMonth), QTime(12, 0));
}

// One line of 200,00 € at 21 %: 242,00 € in all.
inline std::shared_ptr<BillingDocument> document(DocumentKind kind, const QString& number)
{
    auto result = std::make_shared<BillingDocument>(kind);
    DocumentLine line;
    line.description = QStringLiteral("Reprogrammation Stage 1");
    // Amounts are in cents: 20000 plus 21 % (4200) gives 24200. The quantity is left at its
    // default, which the total relies on.
    line.unitCents = 20000;
    line.vatRate = 21;
    result->setLines({line});
    result->setNumber(number);
    result->setSeller(workshop());
    PartyInfo buyer;
    buyer.name = QStringLiteral("Marie Lambert");
    buyer.email = QStringLiteral("marie@example.be");
    result->setBuyer(buyer);
    return result;
}

// A job of 00:30 on 5 March 2026 on Jean Dupont's Volkswagen Golf, 150 ch / 320 Nm tuned to 190 ch / 400 Nm.
struct JobScene {
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;
};

inline JobScene job(bool withVehicle = true)
{
    JobScene scene;
    scene.job = std::make_shared<Job>();
    // Half past midnight makes a date taken in the wrong zone visible: at UTC+1 it is still 4
    // March in UTC.
    scene.job->setDate(QDateTime(QDate(2026, 3, 5), QTime(0, 30)));
    scene.job->setTunedHP(190);
    scene.job->setTunedNm(400);
    // Without a vehicle, the scene's vehicle and client stay null, so only the job may be used.
    if (!withVehicle)
        return scene;
    scene.vehicle = std::make_shared<Vehicle>();
    scene.vehicle->setBrand(QStringLiteral("Volkswagen"));
    scene.vehicle->setModel(QStringLiteral("Golf"));
    scene.vehicle->setPlate(QStringLiteral("1-abc-123"));
    scene.vehicle->setStockHP(150);
    scene.vehicle->setStockNm(320);
    scene.client = std::make_shared<Client>();
    scene.client->setFirstName(QStringLiteral("Jean"));
    scene.client->setLastName(QStringLiteral("Dupont"));
    scene.client->setEmail(QStringLiteral("jean@example.be"));
    scene.vehicle->setClient(scene.client);
    scene.job->setVehicle(scene.vehicle);
    return scene;
}

} // namespace MailFixtures

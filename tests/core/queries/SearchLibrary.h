/*
 * Makes a fixed library of clients, vehicles, jobs, documents and expenses, and searches it in the
 * plainest way to give the result a faster search must equal. generate() derives every value from
 * the loop index, so nothing is random, and puts each object both into the given context and into
 * Records. reference() goes through the five lists, ranks each match, sorts and cuts; titles()
 * turns hits into strings that a test can compare. Since reference() calls tokens(), matches() and
 * maxHits of GlobalSearch itself, a comparison checks ranks, texts, order and cut, but not the
 * matching of words.
 */
#pragma once

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/DocumentKindLabel.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/Text.h"
#include "queries/GlobalSearch.h"

#include <QCollator>
#include <QTest>

#include <algorithm>

// A library of a few thousand records whose searches tie often, and the search as it was first written to check
// every faster search against.
namespace SearchLibrary {

using GlobalSearch::Hit;
using GlobalSearch::Records;

// The search as it was first written: a hit for every match, all sorted, then cut. The search must give exactly this.
inline QList<Hit> reference(const QString& text, const Records& records)
{
    const QStringList tokens = GlobalSearch::tokens(text);
    // A text without any token finds nothing, rather than matching every record.
    if (tokens.isEmpty())
        return {};
    const QString first = tokens.first();
    const QString compactFirst = Text::compact(first);
    // Decides the better rank, from the first token only; later tokens merely have to match. The
    // field is folded here and the token is not, so tokens() must already return folded text.
    const auto startsWithFirst = [&](const QString& field) {
        if (field.isEmpty())
            return false;
        const QString folded = Text::folded(field);
        // The compact form lets “(Dubois)” count as starting with “d”. The test for an empty
        // compactFirst is needed because every string starts with the empty string, which would
        // give each match the better rank.
        return folded.startsWith(first) || (!compactFirst.isEmpty() && Text::compact(folded).startsWith(compactFirst));
    };
    const auto anyStarts
        = [&](const QStringList& fields) { return std::any_of(fields.begin(), fields.end(), startsWithFirst); };
    const QString separator = QStringLiteral(" · ");
    // A lower rank comes first: 0 for clients, vehicles and documents that start with the token, 1
    // for such expenses, 2 for other clients, 3 for other vehicles and documents, 4 for jobs and
    // other expenses. The order of the loops matters too, as it settles the remaining ties.
    QList<Hit> hits;
    for (const auto& client : records.clients) {
        const QString fullName = client->fullName();
        if (!GlobalSearch::matches(
                {fullName, client->company(), client->email(), client->phone(), client->city(), client->vatNumber()},
                tokens))
            continue;
        QStringList details;
        // A detail equal to the full name is dropped, as the title already shows it.
        for (const QString& detail : {client->company(), client->phone(), client->email(), client->city()}) {
            if (!detail.isEmpty() && detail != fullName)
                details.append(detail);
        }
        // Fewer fields than were matched above: a client found only by the city “Dinant” gets rank
        // 2, while one named “Dupont” gets 0 for the same “d”.
        const bool prefix = anyStarts({client->lastName(), client->firstName(), client->company()});
        // The letter in front of the uuid differs for each of the five kinds of record, so an id
        // also tells which kind was hit.
        hits.append({u'c' + client->uuid(), QStringLiteral("person.fill"), fullName, details.join(separator),
            QStringLiteral("Client"), prefix ? 0 : 2, client});
    }
    for (const auto& vehicle : records.vehicles) {
        const auto owner = vehicle->client();
        // A vehicle may have no client; the empty name then matches nothing and joinPresent() has
        // nothing to show for it.
        const QString ownerName = owner ? owner->fullName() : QString();
        if (!GlobalSearch::matches({vehicle->displayName(), vehicle->engine(), vehicle->plate(), vehicle->vin(),
                                       vehicle->ecu(), vehicle->tcu(), ownerName},
                tokens))
            continue;
        QString title = vehicle->displayName();
        if (!vehicle->plate().isEmpty())
            title += separator + vehicle->plate().toUpper();
        const QString vin = vehicle->vin().isEmpty() ? QString() : QStringLiteral("VIN ") + vehicle->vin();
        // Brand and model are left out: a Dacia found by “dacia” has rank 3, and only a plate or
        // VIN that starts with the token gives 0.
        const bool prefix = anyStarts({vehicle->plate(), vehicle->vin()});
        hits.append({u'v' + vehicle->uuid(), QStringLiteral("car.fill"), title,
            Text::joinPresent({ownerName, vehicle->engine(), vin}, separator), QStringLiteral("Véhicule"),
            prefix ? 0 : 3, vehicle});
    }
    for (const auto& job : records.jobs) {
        const auto vehicle = job->vehicle();
        // Both steps can be missing, a job without a vehicle or a vehicle without a client, and
        // either way the owner's name is empty.
        const auto owner = vehicle ? vehicle->client() : nullptr;
        const QString ownerName = owner ? owner->fullName() : QString();
        if (!GlobalSearch::matches(
                {job->service(), job->stage(), job->tool(), job->notes(), vehicle ? vehicle->displayName() : QString(),
                    vehicle ? vehicle->plate() : QString(), ownerName},
                tokens))
            continue;
        // Without a vehicle a second dash stands in for its name, so the title ends in “— —”.
        const QString title
            = job->title() + QStringLiteral(" — ") + (vehicle ? vehicle->displayName() : QStringLiteral("—"));
        hits.append({u'j' + job->uuid(), QStringLiteral("bolt.fill"), title,
            Text::joinPresent({Format::date(job->date(), false), ownerName, job->status()}, separator),
            QStringLiteral("Intervention"), 4, job});
    }
    for (const auto& document : records.documents) {
        const QString kindLabel = documentKindLabel(document->kind());
        const PartyInfo buyerInfo = document->buyerInfo();
        // The company goes before the person's name, both for matching and in the subtitle.
        const QString buyer = buyerInfo.company.isEmpty() ? buyerInfo.name : buyerInfo.company;
        if (!GlobalSearch::matches({document->number().value_or(QString()), kindLabel, buyer, document->vehicleLabel(),
                                       document->structuredReference().value_or(QString())},
                tokens))
            continue;
        const DocumentTotals totals(document->lines(), document->vatMode());
        // The amount shown is net plus VAT. A document without an issue date shows the date it was
        // created.
        const QString subtitle = buyer + separator + Money::format(totals.netCents + totals.vatCents()) + separator
            + Format::date(document->issueDate().value_or(document->createdAt()), false);
        // The number is tested before it is dereferenced, so a document without one always gets
        // rank 3.
        const bool prefix = document->number() && startsWithFirst(*document->number());
        hits.append({u'd' + document->uuid(), QStringLiteral("doc.text.fill"),
            kindLabel + u' ' + document->number().value_or(QStringLiteral("(brouillon)")), subtitle, kindLabel,
            prefix ? 0 : 3, document});
    }
    for (const auto& expense : records.expenses) {
        if (!GlobalSearch::matches(
                {expense->supplier(), expense->supplierVat(), expense->reference(), expense->details()}, tokens))
            continue;
        const bool prefix = anyStarts({expense->supplier(), expense->reference()});
        hits.append({u'e' + expense->uuid(), QStringLiteral("building.columns.fill"),
            expense->supplier().isEmpty() ? QStringLiteral("Dépense") : expense->supplier(),
            Text::joinPresent(
                {Format::date(expense->date(), false), expense->details(), Money::format(expense->grossCents())},
                separator),
            QStringLiteral("Dépense"), prefix ? 1 : 4, expense});
    }
    QCollator collator(QLocale(QLocale::French, QLocale::Belgium));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort must be stable: “Dupont” and “DUPONT” compare as equal here, and such hits have to
    // stay in the order in which the loops found them. A plain sort could swap them and, at the
    // cut, keep a different one.
    std::stable_sort(hits.begin(), hits.end(), [&collator](const Hit& a, const Hit& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return collator.compare(a.title, b.title) < 0;
    });
    // The cut comes after the sort, so a good hit from the last list is not lost to weaker ones
    // found earlier.
    if (hits.size() > GlobalSearch::maxHits)
        hits.resize(GlobalSearch::maxHits);
    return hits;
}

// Names that share their first letters, differ only by case or accents, or are equal, so that many matches tie; and
// names whose first letter comes after spaces or punctuation, which start with it in their compact form.
inline const QStringList lastNames{QStringLiteral("Dupont"), QStringLiteral("DUPONT"), QStringLiteral("Dubois"),
    QStringLiteral("Dübois"), QStringLiteral("Désiré"), QStringLiteral("de Smet"), QStringLiteral("D'Hondt"),
    QStringLiteral("Durand"), QStringLiteral("Lefèvre"), QStringLiteral("Martin"), QString(),
    QStringLiteral("'t Hooft"), QStringLiteral("(Dubois)"), QStringLiteral("  Dupuis")};
inline const QStringList firstNames{QStringLiteral("Anne"), QStringLiteral("Éric"), QStringLiteral("eric"),
    QStringLiteral("Dominique"), QStringLiteral("Denis"), QString()};
inline const QStringList companies{QString(), QString(), QStringLiteral("Dupont SA"),
    QStringLiteral("DÉPANNAGE DURAND"), QStringLiteral("Garage du Nord"), QStringLiteral("Cœur d’Or")};
inline const QStringList brands{QStringLiteral("Dacia"), QStringLiteral("DS"), QStringLiteral("Škoda"),
    QStringLiteral("Audi"), QStringLiteral("Volkswagen")};
inline const QStringList suppliers{QStringLiteral("D'Ieteren"), QStringLiteral("Dépannage 24"),
    QStringLiteral("Autodis"), QStringLiteral("d'ieteren"), QString()};

// A library of a few thousand records, the same at every run.
inline Records generate(ModelContext& context)
{
    Records records;
    // Half an hour before the clocks go forward in Central Europe that night. addDays() counts
    // calendar days and keeps the time of day.
    const QDateTime day(QDate(2024, 3, 31), QTime(1, 30));
    for (int i = 0; i < 1500; ++i) {
        auto client = std::make_shared<Client>();
        client->setLastName(lastNames.at(i % lastNames.size()));
        // Last name, first name and company change at different paces, so equal last names meet
        // different partners. Client 20 gets lastNames[6], firstNames[0] and companies[2]: Anne
        // D'Hondt of Dupont SA.
        client->setFirstName(firstNames.at(i / 3 % firstNames.size()));
        client->setCompany(companies.at(i / 7 % companies.size()));
        client->setCity(i % 4 == 0 ? QStringLiteral("Dinant") : QStringLiteral("Liège"));
        client->setPhone(QStringLiteral("0470 12 %1").arg(i % 97, 2, 10, QLatin1Char('0')));
        context.insert(client);
        records.clients.append(client);
    }
    for (int i = 0; i < 2000; ++i) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(brands.at(i % brands.size()));
        vehicle->setModel(i % 3 == 0 ? QStringLiteral("Duster") : QStringLiteral("D%1").arg(i % 9));
        // The letter repeats every 5 vehicles and the number every 300, so plates repeat as well:
        // vehicles 7 and 307 are both “1-DC-007”.
        vehicle->setPlate(QStringLiteral("1-D%1-%2").arg(QChar(u'A' + i % 5)).arg(i % 300, 3, 10, QLatin1Char('0')));
        if (i % 4 == 0)
            vehicle->setVin(QStringLiteral("VF1D%1").arg(i, 6, 10, QLatin1Char('0')));
        context.insert(vehicle);
        // Every tenth vehicle stays without a client, which exercises the missing owner in the
        // search.
        if (i % 10 != 0)
            vehicle->setClient(records.clients.at(i * 7 % records.clients.size()));
        records.vehicles.append(vehicle);
    }
    for (int i = 0; i < 3000; ++i) {
        auto job = std::make_shared<Job>();
        job->setDate(day.addDays(i % 400));
        job->setService(i % 2 ? QStringLiteral("Désactivation DPF") : QStringLiteral("Reprogrammation"));
        job->setStage(QStringLiteral("Stage %1").arg(i % 3));
        if (i % 5 == 0)
            job->setNotes(QStringLiteral("dossier 12-%1").arg(i % 50));
        context.insert(job);
        // Jobs 0, 11, 22 and so on have no vehicle and take the dash in their title.
        if (i % 11 != 0)
            job->setVehicle(records.vehicles.at(i * 3 % records.vehicles.size()));
        records.jobs.append(job);
    }
    for (int i = 0; i < 1000; ++i) {
        auto document = std::make_shared<BillingDocument>(i % 3 == 0 ? DocumentKind::quote : DocumentKind::invoice);
        // Every fourth document has no number and is listed as “(brouillon)”. The others repeat
        // after 400: documents 1 and 401 are both “F2024-0001”.
        if (i % 4 != 0)
            document->setNumber(QStringLiteral("F2024-%1").arg(i % 400, 4, 10, QLatin1Char('0')));
        DocumentLine line;
        line.unitCents = 1000 + i;
        document->setLines({line});
        document->setIssueDate(day.addDays(i % 30));
        document->setVehicleLabel(brands.at(i % brands.size()));
        context.insert(document);
        document->setClient(records.clients.at(i * 13 % records.clients.size()));
        // Some keep the buyer as it was when issued, a company or a person, rather than their client as it is now.
        if (i % 5 == 1) {
            PartyInfo buyer;
            buyer.name = QStringLiteral("Acheteur %1").arg(i % 70);
            // Document 11 has the company “Société 11” besides its person and is listed under the
            // company; document 16 has only “Acheteur 16”.
            if (i % 10 == 1)
                buyer.company = QStringLiteral("Société %1").arg(i % 90);
            document->setBuyer(buyer);
        }
        records.documents.append(document);
    }
    for (int i = 0; i < 600; ++i) {
        auto expense = std::make_shared<Expense>();
        // Every fifth supplier is empty, which gives the title “Dépense”; “D'Ieteren” and
        // “d'ieteren” differ only by case and tie.
        expense->setSupplier(suppliers.at(i % suppliers.size()));
        expense->setReference(QStringLiteral("D-%1").arg(i % 40));
        expense->setDetails(i % 2 ? QStringLiteral("Pièces détachées") : QString());
        expense->setDate(day.addDays(i));
        expense->setNetCents(100 * i);
        context.insert(expense);
        records.expenses.append(expense);
    }
    return records;
}

inline QStringList titles(const QList<Hit>& hits)
{
    // The id tells apart hits with equal titles, so two lists are equal only if their ties also
    // come in the same order. Subtitles are not part of the string.
    QStringList all;
    for (const Hit& hit : hits)
        all.append(hit.id + u' ' + hit.title + u'/' + QString::number(hit.rank));
    return all;
}

} // namespace SearchLibrary

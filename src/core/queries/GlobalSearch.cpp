#include "GlobalSearch.h"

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

#include <QCollator>

#include <algorithm>
#include <optional>

namespace GlobalSearch {

namespace {

const QString separator = QStringLiteral(" · ");

// The query's words: the first one is also tested as a prefix.
struct Query {
    QStringList tokens;
    QString first;
    QString compactFirst;
};

bool startsWithFirst(const QString& field, const Query& query)
{
    if (field.isEmpty())
        return false;
    const QString folded = Text::folded(field);
    if (folded.startsWith(query.first))
        return true;
    return !query.compactFirst.isEmpty() && Text::compact(folded).startsWith(query.compactFirst);
}

bool anyStartsWithFirst(const QStringList& fields, const Query& query)
{
    return std::any_of(
        fields.begin(), fields.end(), [&](const QString& field) { return startsWithFirst(field, query); });
}

QString buyerLabel(const BillingDocument& document)
{
    const PartyInfo buyer = document.buyerInfo();
    return buyer.company.isEmpty() ? buyer.name : buyer.company;
}

} // namespace

Records Records::of(const ModelContext& context)
{
    return {context.fetch<Client>(), context.fetch<Vehicle>(), context.fetch<Job>(), context.fetch<BillingDocument>(),
        context.fetch<Expense>()};
}

QStringList tokens(const QString& query)
{
    return Text::folded(query).split(u' ', Qt::SkipEmptyParts);
}

bool matches(const QStringList& fields, const QStringList& tokens)
{
    const QString haystack = Text::folded(Text::joinPresent(fields, QStringLiteral(" ")));
    const QString compactHaystack = Text::compact(haystack);
    return std::all_of(tokens.begin(), tokens.end(), [&](const QString& token) {
        if (haystack.contains(token))
            return true;
        const QString compactToken = Text::compact(token);
        return !compactToken.isEmpty() && compactHaystack.contains(compactToken);
    });
}

QList<Hit> find(const QString& text, const Records& records)
{
    Query query;
    query.tokens = tokens(text);
    if (query.tokens.isEmpty())
        return {};
    query.first = query.tokens.first();
    query.compactFirst = Text::compact(query.first);

    QList<Hit> hits;
    for (const auto& client : records.clients) {
        const QString fullName = client->fullName();
        if (!matches(
                {fullName, client->company(), client->email(), client->phone(), client->city(), client->vatNumber()},
                query.tokens))
            continue;
        QStringList details;
        for (const QString& detail : {client->company(), client->phone(), client->email(), client->city()}) {
            if (!detail.isEmpty() && detail != fullName)
                details.append(detail);
        }
        const bool prefix = anyStartsWithFirst({client->lastName(), client->firstName(), client->company()}, query);
        hits.append({u'c' + client->uuid(), QStringLiteral("person.fill"), fullName, details.join(separator),
            QStringLiteral("Client"), prefix ? 0 : 2, client});
    }
    for (const auto& vehicle : records.vehicles) {
        const auto owner = vehicle->client();
        const QString ownerName = owner ? owner->fullName() : QString();
        if (!matches({vehicle->displayName(), vehicle->engine(), vehicle->plate(), vehicle->vin(), vehicle->ecu(),
                         vehicle->tcu(), ownerName},
                query.tokens))
            continue;
        QString title = vehicle->displayName();
        if (!vehicle->plate().isEmpty())
            title += separator + vehicle->plate().toUpper();
        const QString vin = vehicle->vin().isEmpty() ? QString() : QStringLiteral("VIN ") + vehicle->vin();
        const bool prefix = anyStartsWithFirst({vehicle->plate(), vehicle->vin()}, query);
        hits.append({u'v' + vehicle->uuid(), QStringLiteral("car.fill"), title,
            Text::joinPresent({ownerName, vehicle->engine(), vin}, separator), QStringLiteral("Véhicule"),
            prefix ? 0 : 3, vehicle});
    }
    for (const auto& job : records.jobs) {
        const auto vehicle = job->vehicle();
        const auto owner = vehicle ? vehicle->client() : nullptr;
        const QString ownerName = owner ? owner->fullName() : QString();
        if (!matches(
                {job->service(), job->stage(), job->tool(), job->notes(), vehicle ? vehicle->displayName() : QString(),
                    vehicle ? vehicle->plate() : QString(), ownerName},
                query.tokens))
            continue;
        const QString title
            = job->title() + QStringLiteral(" — ") + (vehicle ? vehicle->displayName() : QStringLiteral("—"));
        hits.append({u'j' + job->uuid(), QStringLiteral("bolt.fill"), title,
            Text::joinPresent({Format::date(job->date(), false), ownerName, job->status()}, separator),
            QStringLiteral("Intervention"), 4, job});
    }
    for (const auto& document : records.documents) {
        const QString kindLabel = documentKindLabel(document->kind());
        const QString buyer = buyerLabel(*document);
        if (!matches({document->number().value_or(QString()), kindLabel, buyer, document->vehicleLabel(),
                         document->structuredReference().value_or(QString())},
                query.tokens))
            continue;
        const DocumentTotals totals(document->lines(), document->vatMode());
        const QString subtitle = buyer + separator + Money::format(totals.netCents + totals.vatCents()) + separator
            + Format::date(document->issueDate().value_or(document->createdAt()), false);
        const bool prefix = document->number() && startsWithFirst(*document->number(), query);
        hits.append({u'd' + document->uuid(), QStringLiteral("doc.text.fill"),
            kindLabel + u' ' + document->number().value_or(QStringLiteral("(brouillon)")), subtitle, kindLabel,
            prefix ? 0 : 3, document});
    }
    for (const auto& expense : records.expenses) {
        if (!matches(
                {expense->supplier(), expense->supplierVat(), expense->reference(), expense->details()}, query.tokens))
            continue;
        const bool prefix = anyStartsWithFirst({expense->supplier(), expense->reference()}, query);
        hits.append({u'e' + expense->uuid(), QStringLiteral("building.columns.fill"),
            expense->supplier().isEmpty() ? QStringLiteral("Dépense") : expense->supplier(),
            Text::joinPresent(
                {Format::date(expense->date(), false), expense->details(), Money::format(expense->grossCents())},
                separator),
            QStringLiteral("Dépense"), prefix ? 1 : 4, expense});
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(hits.begin(), hits.end(), [&collator](const Hit& a, const Hit& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return collator.compare(a.title, b.title) < 0;
    });
    if (hits.size() > maxHits)
        hits.resize(maxHits);
    return hits;
}

QString hint(const QString& query, qsizetype hitCount)
{
    if (Text::trimSpacesAndNewlines(query).isEmpty())
        return QStringLiteral("Tapez pour chercher dans toutes vos données. ↑ ↓ pour choisir, Entrée pour ouvrir, "
                              "Échap pour fermer.");
    if (hitCount == 0)
        return QStringLiteral("Aucun résultat.");
    return QString();
}

int moveSelection(int selected, int step, qsizetype count)
{
    if (count <= 0)
        return selected;
    const int rows = int(count);
    return ((selected + step) % rows + rows) % rows;
}

} // namespace GlobalSearch

#include "GlobalSearchRows.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/DocumentKindLabel.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/Text.h"

namespace GlobalSearchRows {

QString buyerLabel(const BillingDocument& document)
{
    const PartyInfo buyer = document.buyerInfo();
    return buyer.company.isEmpty() ? buyer.name : buyer.company;
}

QString ownerName(const Vehicle* vehicle)
{
    const auto owner = vehicle ? vehicle->client() : nullptr;
    return owner ? owner->fullName() : QString();
}

namespace {

const QString separator = QStringLiteral(" · ");

QString vehicleTitle(const Vehicle& vehicle)
{
    QString title = vehicle.displayName();
    if (!vehicle.plate().isEmpty())
        title += separator + vehicle.plate().toUpper();
    return title;
}

QString jobTitle(const Job& job)
{
    const auto vehicle = job.vehicle();
    return job.title() + QStringLiteral(" — ") + (vehicle ? vehicle->displayName() : QStringLiteral("—"));
}

QString documentTitle(const BillingDocument& document)
{
    return documentKindLabel(document.kind()) + u' ' + document.number().value_or(QStringLiteral("(brouillon)"));
}

QString expenseTitle(const Expense& expense)
{
    return expense.supplier().isEmpty() ? QStringLiteral("Dépense") : expense.supplier();
}

GlobalSearch::Hit clientHit(const std::shared_ptr<Client>& client, int rank, const QString& title)
{
    QStringList details;
    for (const QString& detail : {client->company(), client->phone(), client->email(), client->city()}) {
        if (!detail.isEmpty() && detail != title)
            details.append(detail);
    }
    return {u'c' + client->uuid(), QStringLiteral("person.fill"), title, details.join(separator),
        QStringLiteral("Client"), rank, client};
}

GlobalSearch::Hit vehicleHit(const std::shared_ptr<Vehicle>& vehicle, int rank, const QString& title)
{
    const QString vin = vehicle->vin().isEmpty() ? QString() : QStringLiteral("VIN ") + vehicle->vin();
    return {u'v' + vehicle->uuid(), QStringLiteral("car.fill"), title,
        Text::joinPresent({ownerName(vehicle.get()), vehicle->engine(), vin}, separator), QStringLiteral("Véhicule"),
        rank, vehicle};
}

GlobalSearch::Hit jobHit(const std::shared_ptr<Job>& job, int rank, const QString& title)
{
    return {u'j' + job->uuid(), QStringLiteral("bolt.fill"), title,
        Text::joinPresent(
            {Format::date(job->date(), false), ownerName(job->vehicle().get()), job->status()}, separator),
        QStringLiteral("Intervention"), rank, job};
}

GlobalSearch::Hit documentHit(const std::shared_ptr<BillingDocument>& document, int rank, const QString& title)
{
    const QString kindLabel = documentKindLabel(document->kind());
    const DocumentTotals totals(document->lines(), document->vatMode());
    const QString subtitle = buyerLabel(*document) + separator + Money::format(totals.netCents + totals.vatCents())
        + separator + Format::date(document->issueDate().value_or(document->createdAt()), false);
    return {u'd' + document->uuid(), QStringLiteral("doc.text.fill"), title, subtitle, kindLabel, rank, document};
}

GlobalSearch::Hit expenseHit(const std::shared_ptr<Expense>& expense, int rank, const QString& title)
{
    return {u'e' + expense->uuid(), QStringLiteral("building.columns.fill"), title,
        Text::joinPresent(
            {Format::date(expense->date(), false), expense->details(), Money::format(expense->grossCents())},
            separator),
        QStringLiteral("Dépense"), rank, expense};
}

} // namespace

GlobalSearch::Hit hit(const Record& record, int rank, const QString& title)
{
    const auto shared = std::const_pointer_cast<Record>(record.shared_from_this());
    switch (record.type()) {
    case RecordType::client:
        return clientHit(std::static_pointer_cast<Client>(shared), rank, title);
    case RecordType::vehicle:
        return vehicleHit(std::static_pointer_cast<Vehicle>(shared), rank, title);
    case RecordType::job:
        return jobHit(std::static_pointer_cast<Job>(shared), rank, title);
    case RecordType::billingDocument:
        return documentHit(std::static_pointer_cast<BillingDocument>(shared), rank, title);
    case RecordType::expense:
        return expenseHit(std::static_pointer_cast<Expense>(shared), rank, title);
    case RecordType::tuneFile:
    case RecordType::pendingDeletion:
    case RecordType::billingSettings:
        break;
    }
    return {};
}

QString title(const Record& record)
{
    switch (record.type()) {
    case RecordType::client:
        return static_cast<const Client&>(record).fullName();
    case RecordType::vehicle:
        return vehicleTitle(static_cast<const Vehicle&>(record));
    case RecordType::job:
        return jobTitle(static_cast<const Job&>(record));
    case RecordType::billingDocument:
        return documentTitle(static_cast<const BillingDocument&>(record));
    case RecordType::expense:
        return expenseTitle(static_cast<const Expense&>(record));
    case RecordType::tuneFile:
    case RecordType::pendingDeletion:
    case RecordType::billingSettings:
        break;
    }
    return {};
}

} // namespace GlobalSearchRows

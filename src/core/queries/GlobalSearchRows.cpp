/*
 * Turns a record found by the global search into the hit shown for it. hit() looks up the kind's
 * entry in GlobalSearchKinds::all and calls its row function, which sets the icon, the texts and
 * the kind's label, then fills in the id, the rank and the record itself. Titles are made apart
 * from the rows and passed in, so a row reuses the caller's title instead of working it out again.
 */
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

// The buyer as buyerInfo() gives it, without the copy of each of its fields: the search reads it for every document.
QString buyerLabel(const BillingDocument& document)
{
    // A buyer set on the document decides alone: with neither company nor name the label is empty,
    // and the client is not asked.
    if (const std::optional<PartyInfo>& buyer = document.buyer())
        return buyer->company.isEmpty() ? buyer->name : buyer->company;
    if (const auto owner = document.client())
        return owner->company().isEmpty() ? owner->fullName() : owner->company();
    return QString();
}

QString ownerName(const Vehicle* vehicle)
{
    // Null is accepted because jobRow() passes the pointer of a job that may have no vehicle.
    const auto owner = vehicle ? vehicle->client() : nullptr;
    return owner ? owner->fullName() : QString();
}

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

QString clientTitle(const Client& client)
{
    return client.fullName();
}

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
    // A document without a number is shown as a draft, its kind followed by "(brouillon)".
    return documentKindLabel(document.kind()) + u' ' + document.number().value_or(QStringLiteral("(brouillon)"));
}

QString expenseTitle(const Expense& expense)
{
    return expense.supplier().isEmpty() ? QStringLiteral("Dépense") : expense.supplier();
}

GlobalSearch::Hit clientRow(const Client& client, const QString& title)
{
    QStringList details;
    // A detail equal to the title is dropped, so a client whose company is also the full name does
    // not show the same text twice.
    for (const QString& detail : {client.company(), client.phone(), client.email(), client.city()}) {
        if (!detail.isEmpty() && detail != title)
            details.append(detail);
    }
    // The empty id, the rank 0 and the empty record only hold their places, here and in the other
    // rows: hit() overwrites all three.
    return {{}, QStringLiteral("person.fill"), title, details.join(separator), QStringLiteral("Client"), 0, {}};
}

GlobalSearch::Hit vehicleRow(const Vehicle& vehicle, const QString& title)
{
    // The prefix is added only to a VIN that exists, else the line would show "VIN " with nothing
    // after it.
    const QString vin = vehicle.vin().isEmpty() ? QString() : QStringLiteral("VIN ") + vehicle.vin();
    return {{}, QStringLiteral("car.fill"), title,
        Text::joinPresent({ownerName(&vehicle), vehicle.engine(), vin}, separator), QStringLiteral("Véhicule"), 0, {}};
}

GlobalSearch::Hit jobRow(const Job& job, const QString& title)
{
    return {{}, QStringLiteral("bolt.fill"), title,
        Text::joinPresent({Format::date(job.date(), false), ownerName(job.vehicle().get()), job.status()}, separator),
        QStringLiteral("Intervention"), 0, {}};
}

GlobalSearch::Hit documentRow(const BillingDocument& document, const QString& title)
{
    const QString kindLabel = documentKindLabel(document.kind());
    const DocumentTotals totals(document.lines(), document.vatMode());
    // The amount is net plus VAT, both in cents: 10000 and 2100 are formatted as one sum of 12100.
    // A document not yet issued shows its creation date.
    const QString subtitle = buyerLabel(document) + separator + Money::format(totals.netCents + totals.vatCents())
        + separator + Format::date(document.issueDate().value_or(document.createdAt()), false);
    return {{}, QStringLiteral("doc.text.fill"), title, subtitle, kindLabel, 0, {}};
}

GlobalSearch::Hit expenseRow(const Expense& expense, const QString& title)
{
    return {{}, QStringLiteral("building.columns.fill"), title,
        Text::joinPresent(
            {Format::date(expense.date(), false), expense.details(), Money::format(expense.grossCents())}, separator),
        QStringLiteral("Dépense"), 0, {}};
}

GlobalSearch::Hit hit(GlobalSearchKinds::Kind kind, const Record& record, int rank, const QString& title)
{
    // The kind is used as an index, so the table must list its entries in the order of the Kind
    // values.
    const GlobalSearchKinds::Entry& entry = GlobalSearchKinds::all[kind];
    GlobalSearch::Hit made = entry.row(record, title);
    made.id = entry.idLetter + record.uuid();
    made.rank = rank;
    // shared_from_this() needs a record already owned by a shared_ptr and throws std::bad_weak_ptr
    // otherwise. The hit shares that ownership, so the record lives at least as long as the hit.
    made.record = std::const_pointer_cast<Record>(record.shared_from_this());
    return made;
}

} // namespace GlobalSearchRows

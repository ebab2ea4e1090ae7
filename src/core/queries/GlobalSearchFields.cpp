#include "GlobalSearchFields.h"

#include "GlobalSearchRows.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/DocumentKindLabel.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/Text.h"

namespace GlobalSearchFields {

QString clientText(const Client& client)
{
    return Text::joinPresent(
        {client.fullName(), client.company(), client.email(), client.phone(), client.city(), client.vatNumber()},
        QStringLiteral(" "));
}

QString jobText(const Job& job)
{
    const auto vehicle = job.vehicle();
    return Text::joinPresent(
        {job.service(), job.stage(), job.tool(), job.notes(), vehicle ? vehicle->displayName() : QString(),
            vehicle ? vehicle->plate() : QString(), GlobalSearchRows::ownerName(vehicle.get())},
        QStringLiteral(" "));
}

QString documentText(const BillingDocument& document)
{
    return Text::joinPresent({document.number().value_or(QString()), documentKindLabel(document.kind()),
                                 GlobalSearchRows::buyerLabel(document), document.vehicleLabel(),
                                 document.structuredReference().value_or(QString())},
        QStringLiteral(" "));
}

QString expenseText(const Expense& expense)
{
    return Text::joinPresent(
        {expense.supplier(), expense.supplierVat(), expense.reference(), expense.details()}, QStringLiteral(" "));
}

void documentsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::client) {
        for (const auto& document : static_cast<Client&>(changed).documents())
            reader(*document);
    }
}

} // namespace GlobalSearchFields

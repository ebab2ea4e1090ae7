/*
 * Builds the text that a search reads for clients, jobs, billing documents and expenses. The
 * append functions hold the choice of fields, and the functions that return a text run them on an
 * empty one, so both forms give the same words. Some texts also read other records, such as a
 * job's vehicle or a document's buyer, and so can go out of date when those change;
 * documentsReading finds the documents to refresh after a change to a client.
 */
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

namespace {

// The append function is a template argument, so a text and its appended form cannot drift apart:
// a field added to one is in the other.
template <class T, void (*append)(const T&, QString&)> QString textOf(const T& record)
{
    QString text;
    append(record, text);
    return text;
}

} // namespace

void appendClientText(const Client& client, QString& into)
{
    // The size is taken before anything is added, so it marks where this client's text begins when
    // into already holds the texts of others.
    Text::appendPresent(into, into.size(),
        {client.fullName(), client.company(), client.email(), client.phone(), client.city(), client.vatNumber()}, u" ");
}

void appendJobText(const Job& job, QString& into)
{
    // Held in a local for the whole call, as three fields are read from it. A job without a
    // vehicle gives empty texts for the name and plate, and ownerName is handed a null pointer.
    const auto vehicle = job.vehicle();
    Text::appendPresent(into, into.size(),
        {job.service(), job.stage(), job.tool(), job.notes(), vehicle ? vehicle->displayName() : QString(),
            vehicle ? vehicle->plate() : QString(), GlobalSearchRows::ownerName(vehicle.get())},
        u" ");
}

void appendDocumentText(const BillingDocument& document, QString& into)
{
    // The views below point at the characters of these optionals without copying them, so both
    // names must stay in scope until appendPresent returns. A missing value becomes an empty view.
    const std::optional<QString>& number = document.number();
    const std::optional<QString>& reference = document.structuredReference();
    Text::appendPresent(into, into.size(),
        {number ? QStringView(*number) : QStringView(), documentKindLabel(document.kind()),
            GlobalSearchRows::buyerLabel(document), document.vehicleLabel(),
            reference ? QStringView(*reference) : QStringView()},
        u" ");
}

void appendExpenseText(const Expense& expense, QString& into)
{
    Text::appendPresent(
        into, into.size(), {expense.supplier(), expense.supplierVat(), expense.reference(), expense.details()}, u" ");
}

QString clientText(const Client& client)
{
    return textOf<Client, appendClientText>(client);
}

QString jobText(const Job& job)
{
    return textOf<Job, appendJobText>(job);
}

QString documentText(const BillingDocument& document)
{
    return textOf<BillingDocument, appendDocumentText>(document);
}

QString expenseText(const Expense& expense)
{
    return textOf<Expense, appendExpenseText>(expense);
}

void documentsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    // The type test is what makes the static_cast valid; for a record of another type, or a client
    // without documents, reader is not called.
    if (changed.type() == RecordType::client) {
        for (const auto& document : static_cast<Client&>(changed).documents())
            reader(*document);
    }
}

} // namespace GlobalSearchFields

/*
 * Holds the table that tells the search how to treat each kind of record, so that its steps need
 * no branch per type. Small templates wrap functions written for one record class into plain
 * functions that take a Record, which the entries store as pointers. kindOf goes from a record
 * type to a place in the table, and keySetup turns an entry into the setup of its key cache.
 */
#include "GlobalSearchKinds.h"

#include "GlobalSearch.h"
#include "GlobalSearchFields.h"
#include "GlobalSearchRows.h"
#include "RecordReaders.h"
#include "VehicleList.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"

namespace GlobalSearchKinds {

namespace {

// The entry's functions read a record of its kind.
template <class T, class Result, Result (*function)(const T&)> Result as(const Record& record)
{
    // The cast is not checked: the record must be a T, so an entry's type and the class named in
    // its wrappers have to agree.
    return function(static_cast<const T&>(record));
}

template <class T, void (*function)(const T&, QString&)> void appendAs(const Record& record, QString& into)
{
    function(static_cast<const T&>(record), into);
}

template <class T, GlobalSearch::Hit (*function)(const T&, const QString&)>
GlobalSearch::Hit rowAs(const Record& record, const QString& title)
{
    return function(static_cast<const T&>(record), title);
}

LeadingFields clientLeading(const Client& client)
{
    // These are addresses of texts inside the client, to be read while it lives and is not
    // changed.
    return {&client.lastName(), &client.firstName(), &client.company()};
}

LeadingFields vehicleLeading(const Vehicle& vehicle)
{
    return {&vehicle.plate(), &vehicle.vin(), nullptr};
}

LeadingFields documentLeading(const BillingDocument& document)
{
    // A document without a number has no leading field at all, so it can only take otherRank,
    // which is 3.
    return {document.number() ? &*document.number() : nullptr, nullptr, nullptr};
}

LeadingFields expenseLeading(const Expense& expense)
{
    // Both fields are also joined by appendExpenseText, as the rule on Entry::leading requires; a
    // field added here must be added there too.
    return {&expense.supplier(), &expense.reference(), nullptr};
}

} // namespace

// An entry's position is its Kind, so moving one changes the order of hits that tie and its slot
// in every PerKind array. With fewer entries than count, the rest would be filled with null
// functions. As an example of the ranks, a first word that starts a client's last name gives 0 and
// one found elsewhere in its text gives 2, while for an expense these are 1 and 4, and a job has 4
// either way.
const std::array<Entry, count> all = {
    Entry{.type = RecordType::client,
        .idLetter = u'c',
        .text = as<Client, QString, GlobalSearchFields::clientText>,
        .appendText = appendAs<Client, GlobalSearchFields::appendClientText>,
        .readers = nullptr,
        .keysName = "clients",
        .listSetup = nullptr,
        .leading = as<Client, LeadingFields, clientLeading>,
        .leadingRank = 0,
        .otherRank = 2,
        .title = as<Client, QString, GlobalSearchRows::clientTitle>,
        .row = rowAs<Client, GlobalSearchRows::clientRow>},
    Entry{.type = RecordType::vehicle,
        .idLetter = u'v',
        .text = as<Vehicle, QString, VehicleList::searchText>,
        .appendText = nullptr,
        .readers = nullptr,
        .keysName = nullptr,
        .listSetup = VehicleList::setup,
        .leading = as<Vehicle, LeadingFields, vehicleLeading>,
        .leadingRank = 0,
        .otherRank = 3,
        .title = as<Vehicle, QString, GlobalSearchRows::vehicleTitle>,
        .row = rowAs<Vehicle, GlobalSearchRows::vehicleRow>},
    Entry{.type = RecordType::job,
        .idLetter = u'j',
        .text = as<Job, QString, GlobalSearchFields::jobText>,
        .appendText = appendAs<Job, GlobalSearchFields::appendJobText>,
        .readers = RecordReaders::jobsReading,
        .keysName = "jobs",
        .listSetup = nullptr,
        .leading = nullptr,
        .leadingRank = 4,
        .otherRank = 4,
        .title = as<Job, QString, GlobalSearchRows::jobTitle>,
        .row = rowAs<Job, GlobalSearchRows::jobRow>},
    Entry{.type = RecordType::billingDocument,
        .idLetter = u'd',
        .text = as<BillingDocument, QString, GlobalSearchFields::documentText>,
        .appendText = appendAs<BillingDocument, GlobalSearchFields::appendDocumentText>,
        .readers = GlobalSearchFields::documentsReading,
        .keysName = "documents",
        .listSetup = nullptr,
        .leading = as<BillingDocument, LeadingFields, documentLeading>,
        .leadingRank = 0,
        .otherRank = 3,
        .title = as<BillingDocument, QString, GlobalSearchRows::documentTitle>,
        .row = rowAs<BillingDocument, GlobalSearchRows::documentRow>},
    Entry{.type = RecordType::expense,
        .idLetter = u'e',
        .text = as<Expense, QString, GlobalSearchFields::expenseText>,
        .appendText = appendAs<Expense, GlobalSearchFields::appendExpenseText>,
        .readers = nullptr,
        .keysName = "expenses",
        .listSetup = nullptr,
        .leading = as<Expense, LeadingFields, expenseLeading>,
        .leadingRank = 1,
        .otherRank = 4,
        .title = as<Expense, QString, GlobalSearchRows::expenseTitle>,
        .row = rowAs<Expense, GlobalSearchRows::expenseRow>},
};

Kind kindOf(RecordType type)
{
    // An unlisted type runs the loop to its end and gives count (5), one past the last entry, so
    // the result must be tested before it is used as an index. A billing document gives 3.
    Kind kind = 0;
    while (kind < count && all[kind].type != type)
        ++kind;
    return kind;
}

RecordListModel::Setup Entry::keySetup() const
{
    // Vehicles leave here with their list's own setup, before keysName is read, which is null for
    // them.
    if (listSetup)
        return listSetup();
    RecordListModel::Setup setup;
    setup.type = type;
    // The lambda captures a copy of the type rather than the entry, so the setup does not depend
    // on this object.
    setup.all = [type = type](const ModelContext& context) { return context.records(type); };
    setup.searchText = text;
    setup.appendSearchText = appendText;
    // Clients and expenses have no readers, as their texts are made from the record's own fields
    // alone.
    if (readers)
        setup.readers = readers;
    // Gives "globalSearch:clients" for clients. Each keysName must differ from the others, or two
    // kinds would ask for keys under one name.
    setup.sharedKeys = QStringLiteral("globalSearch:") + QLatin1String(keysName);
    setup.searchTextsInBlock = true;
    return setup;
}

} // namespace GlobalSearchKinds

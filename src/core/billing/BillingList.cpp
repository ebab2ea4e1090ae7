#include "BillingList.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/RecordListModel.h"
#include "platform/Clock.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

bool isUnpaidInvoice(const BillingDocument& document)
{
    return document.kind() == DocumentKind::invoice && document.status() == DocumentStatus::issued;
}

// A document without buyer snapshot reads its client.
void documentsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::client) {
        for (const auto& document : static_cast<Client&>(changed).documents())
            reader(*document);
    }
}

RecordListModel::Setup sharedSetup()
{
    auto setup = RecordListModel::setup<BillingDocument>(&BillingList::searchText, documentsReading);
    setup.sharedKeys = QStringLiteral("billingList");
    return setup;
}

} // namespace

BillingList::BillingList(ModelContext& context, const Clock& clock, QObject* parent)
    : QObject(parent), m_context(context), m_clock(clock), m_model(new RecordListModel(context, sharedSetup(), this))
{
    for (const auto& document : context.fetch<BillingDocument>())
        track(document.get());
    m_model->setLessThan<BillingDocument>([this](const BillingDocument& a, const BillingDocument& b) {
        const Facts& factsA = facts(a);
        const Facts& factsB = facts(b);
        if (factsA.sortKey != factsB.sortKey)
            return factsA.sortKey > factsB.sortKey;
        return factsA.created > factsB.created;
    });
    connect(&context, &ModelContext::recordInserted, this, [this](Record* record) { track(record); });
    connect(&context, &ModelContext::recordChanged, this, [this](Record* record) {
        auto found = m_facts.find(record);
        if (found != m_facts.end())
            found->second.stale = true;
    });
    connect(&context, &ModelContext::recordRemoved, this, [this](Record* record) { m_facts.erase(record); });
}

BillingList::~BillingList() = default;

void BillingList::track(Record* record)
{
    if (record->type() == RecordType::billingDocument)
        m_facts[record].stale = true;
}

// Reading a local date costs a time-zone conversion: each document's dates are converted once per change, not at
// every comparison of a sort or every count.
const BillingList::Facts& BillingList::facts(const BillingDocument& document) const
{
    Facts& known = m_facts[&document];
    if (known.stale) {
        known.sortKey = sortKey(document).toMSecsSinceEpoch();
        known.created = document.createdAt().toMSecsSinceEpoch();
        const bool unpaid = isUnpaidInvoice(document);
        known.dueCents = unpaid ? document.dueCents() : 0;
        known.dueDate
            = unpaid && document.dueDate() ? std::optional(document.dueDate()->toMSecsSinceEpoch()) : std::nullopt;
        known.stale = false;
    }
    return known;
}

void BillingList::setFilter(BillingFilter filter)
{
    m_filter = filter;
    if (filter == BillingFilter::Case::all) {
        m_model->setFilter<BillingDocument>({});
        return;
    }
    if (filter == BillingFilter::Case::overdue) {
        refreshToday();
        m_model->setFilter<BillingDocument>([this](const BillingDocument& document) {
            const Facts& known = facts(document);
            return known.dueDate && *known.dueDate < m_today;
        });
        return;
    }
    // The other filters read neither the clock nor a date.
    m_model->setFilter<BillingDocument>(
        [filter](const BillingDocument& document) { return filter.accepts(document, QDateTime()); });
}

void BillingList::refreshToday() const
{
    m_today = m_clock.now().toLocalTime().date().startOfDay().toMSecsSinceEpoch();
}

void BillingList::setSearch(const QString& search)
{
    m_search = search;
    m_model->setQuery(search);
}

int BillingList::overdueCount() const
{
    // The rule of BillingDocument::isOverdue: an issued invoice due before the start of today.
    refreshToday();
    const qint64 today = m_today;
    int count = 0;
    for (const auto& [record, known] : m_facts) {
        const Facts& current = facts(*static_cast<const BillingDocument*>(record));
        if (current.dueDate && *current.dueDate < today)
            ++count;
    }
    return count;
}

qint64 BillingList::unpaidTotal() const
{
    qint64 total = 0;
    for (const auto& [record, known] : m_facts)
        total = Rounding::saturatingAdd(total, facts(*static_cast<const BillingDocument*>(record)).dueCents);
    return total;
}

QDateTime BillingList::sortKey(const BillingDocument& document)
{
    return document.issueDate().value_or(document.createdAt());
}

QList<std::shared_ptr<BillingDocument>> BillingList::ordered(QList<std::shared_ptr<BillingDocument>> documents)
{
    std::stable_sort(
        documents.begin(), documents.end(), [](const auto& a, const auto& b) { return sortKey(*a) > sortKey(*b); });
    return documents;
}

QString BillingList::searchText(const BillingDocument& document)
{
    const PartyInfo buyer = document.buyerInfo();
    const QString& named = buyer.company.isEmpty() ? buyer.name : buyer.company;
    return document.number().value_or(QString()) + u' ' + named + u' ' + buyer.name + u' ' + document.vehicleLabel();
}

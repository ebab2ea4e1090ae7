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

} // namespace

BillingList::BillingList(ModelContext& context, const Clock& clock, QObject* parent)
    : QObject(parent), m_context(context), m_clock(clock),
      m_model(new RecordListModel(
          context, RecordListModel::setup<BillingDocument>(&BillingList::searchText, documentsReading), this))
{
    m_model->setLessThan<BillingDocument>([](const BillingDocument& a, const BillingDocument& b) {
        const QDateTime keyA = sortKey(a);
        const QDateTime keyB = sortKey(b);
        if (keyA != keyB)
            return keyA > keyB;
        return a.createdAt() > b.createdAt();
    });
    for (const auto& document : context.fetch<BillingDocument>())
        track(document.get());
    connect(&context, &ModelContext::recordInserted, this, [this](Record* record) { track(record); });
    connect(&context, &ModelContext::recordChanged, this, [this](Record* record) {
        auto found = m_amounts.find(record);
        if (found != m_amounts.end())
            found->second.stale = true;
    });
    connect(&context, &ModelContext::recordRemoved, this, [this](Record* record) { m_amounts.erase(record); });
}

BillingList::~BillingList() = default;

void BillingList::track(Record* record)
{
    if (record->type() == RecordType::billingDocument)
        m_amounts[record].stale = true;
}

void BillingList::setFilter(BillingFilter filter)
{
    m_filter = filter;
    if (filter == BillingFilter::Case::all) {
        m_model->setFilter<BillingDocument>({});
        return;
    }
    const Clock* clock = &m_clock;
    m_model->setFilter<BillingDocument>(
        [filter, clock](const BillingDocument& document) { return filter.accepts(document, clock->now()); });
}

void BillingList::setSearch(const QString& search)
{
    m_search = search;
    m_model->setQuery(search);
}

int BillingList::overdueCount() const
{
    const QDateTime now = m_clock.now();
    int count = 0;
    for (const auto& [record, amount] : m_amounts) {
        if (static_cast<const BillingDocument*>(record)->isOverdue(now))
            ++count;
    }
    return count;
}

qint64 BillingList::unpaidTotal() const
{
    qint64 total = 0;
    for (auto& [record, amount] : m_amounts) {
        const auto* document = static_cast<const BillingDocument*>(record);
        if (amount.stale) {
            amount.dueCents = isUnpaidInvoice(*document) ? document->dueCents() : 0;
            amount.stale = false;
        }
        total = Rounding::saturatingAdd(total, amount.dueCents);
    }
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

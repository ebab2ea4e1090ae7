/*
 * Drives the rows of the billing list through a record model and keeps a running summary of the
 * issued invoices beside it. The filter and the search are handed to the model and never touch the
 * summary. The summary is filled once from the context at construction, then follows its insert,
 * change and remove signals, holding for each issued invoice the amounts it last contributed so
 * that they can be taken out again. The overdue count depends on the day as well, so it is
 * recounted when asked for on a new day.
 */
#include "BillingList.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "queries/RecordListModel.h"

#include <algorithm>
#include <limits>

namespace {

bool isUnpaidInvoice(const BillingDocument& document)
{
    return document.kind() == DocumentKind::invoice && document.status() == DocumentStatus::issued;
}

// A document without buyer snapshot reads its client.
void documentsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    // A changed client may alter the buyer name shown and searched in its documents, so these are
    // passed on as affected too.
    if (changed.type() == RecordType::client) {
        for (const auto& document : static_cast<Client&>(changed).documents())
            reader(*document);
    }
}

RecordListModel::Setup sharedSetup()
{
    auto setup = RecordListModel::setup<BillingDocument>(&BillingList::searchText, documentsReading);
    setup.sharedKeys = QStringLiteral("billingList");
    // Latest first: the moment the rows are ordered by, then the creation moment, both read from the figures, which
    // keep them as instants; the complement puts the latest first.
    setup.sortNumber = [](const Record& record) {
        const BillingDocument::Figures& figures = static_cast<const BillingDocument&>(record).figures();
        // The complement reverses the order without the overflow that negation has at the lowest
        // value: instants 1000 and 2000 become -1001 and -2001, so the later one sorts first.
        return ~figures.issued.value_or(figures.created);
    };
    // Documents issued on the same day share one midnight as issue date and so one sort number;
    // the later created goes first among them.
    setup.lessThan = [](const Record& a, const Record& b) {
        return static_cast<const BillingDocument&>(a).figures().created
            > static_cast<const BillingDocument&>(b).figures().created;
    };
    return setup;
}

bool isOverdueInvoice(const BillingDocument& document, qint64 today)
{
    if (!isUnpaidInvoice(document))
        return false;
    const auto& due = document.figures().due;
    return due && *due < today;
}

} // namespace

BillingList::BillingList(ModelContext& context, const Clock& clock, QObject* parent)
    : QObject(parent), m_context(context), m_clock(clock), m_model(new RecordListModel(context, sharedSetup(), this))
{
    // No overdue day is set yet, so these additions fill the sum but leave the overdue count at 0;
    // the first call of overdueCount does the counting.
    m_context.forEach<BillingDocument>([this](const BillingDocument& document) {
        if (isUnpaidInvoice(document))
            add(&document, Unpaid{document.dueCents(), document.figures().due});
    });
    connect(&m_context, &ModelContext::recordInserted, this, [this](Record* record) { follow(*record); });
    connect(&m_context, &ModelContext::recordChanged, this, [this](Record* record) { follow(*record); });
    connect(&m_context, &ModelContext::recordRemoved, this, [this](Record* record) { forget(record); });
}

BillingList::~BillingList() = default;

void BillingList::setFilter(BillingFilter filter)
{
    m_filter = filter;
    if (filter == BillingFilter::Case::all) {
        m_model->setFilter<BillingDocument>({});
        return;
    }
    if (filter == BillingFilter::Case::overdue) {
        refreshToday();
        // The lambda reads the member when it runs, not a copy of today, so it uses the day most
        // recently refreshed, whether here or by overdueCount.
        m_model->setFilter<BillingDocument>(
            [this](const BillingDocument& document) { return isOverdueInvoice(document, m_today); });
        return;
    }
    // The other filters read neither the clock nor a date.
    m_model->setFilter<BillingDocument>(
        [filter](const BillingDocument& document) { return filter.accepts(document, QDateTime()); });
}

void BillingList::refreshToday() const
{
    // Local midnight as milliseconds, the same unit as the stored due dates: an invoice due today
    // is not yet before it and so not overdue.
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
    // Within one day the count kept by add and forget is enough. The day must be set before
    // counting, because counts compares with it.
    if (m_overdueDay != m_today) {
        m_overdueDay = m_today;
        m_overdue = int(
            std::count_if(m_unpaid.cbegin(), m_unpaid.cend(), [this](const Unpaid& unpaid) { return counts(unpaid); }));
    }
    return m_overdue;
}

qint64 BillingList::unpaidTotal() const
{
    return m_unpaidSum > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max() : qint64(m_unpaidSum);
}

void BillingList::follow(const Record& record)
{
    if (record.type() != RecordType::billingDocument)
        return;
    // Taking the old contribution out first makes inserts and changes alike: an entry going from
    // 10000 to 6000 cents lowers the sum by 4000, and an invoice that is no longer issued simply
    // stays out.
    forget(&record);
    const auto& document = static_cast<const BillingDocument&>(record);
    if (isUnpaidInvoice(document))
        add(&record, Unpaid{document.dueCents(), document.figures().due});
}

void BillingList::add(const Record* record, const Unpaid& unpaid)
{
    m_unpaid.insert(record, unpaid);
    m_unpaidSum += unpaid.dueCents;
    if (counts(unpaid))
        ++m_overdue;
}

void BillingList::forget(const Record* record)
{
    // The pointer serves only as a key here and the record is not read, so its amounts come from
    // the entry stored earlier.
    const auto found = m_unpaid.constFind(record);
    if (found == m_unpaid.cend())
        return;
    m_unpaidSum -= found->dueCents;
    // Tested against the same day as when the entry was counted, since that day moves only
    // together with a full recount; otherwise the count would drift.
    if (counts(*found))
        --m_overdue;
    m_unpaid.erase(found);
}

QDateTime BillingList::sortKey(const BillingDocument& document)
{
    return document.issueDate().value_or(document.createdAt());
}

QList<std::shared_ptr<BillingDocument>> BillingList::ordered(QList<std::shared_ptr<BillingDocument>> documents)
{
    // A stable sort is what keeps documents with equal dates in the order they were given.
    std::stable_sort(
        documents.begin(), documents.end(), [](const auto& a, const auto& b) { return sortKey(*a) > sortKey(*b); });
    return documents;
}

QString BillingList::searchText(const BillingDocument& document)
{
    const PartyInfo buyer = document.buyerInfo();
    // Without a company the name appears twice in the text, which changes nothing for the search.
    const QString& named = buyer.company.isEmpty() ? buyer.name : buyer.company;
    return document.number().value_or(QString()) + u' ' + named + u' ' + buyer.name + u' ' + document.vehicleLabel();
}

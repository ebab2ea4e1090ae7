/*
 * Keeps a billing document's fields, the amounts and moments derived from them, and its link to a
 * client. visitFields() hands the fields to a visitor that may replace them, then works out the
 * cached figures again. Kind, status and VAT mode are held as raw text and translated at each
 * read. Some const getters fill a cache or turn a stored date local on first use, so a const read
 * can write; detachedCopy() does that work beforehand. Buyer and seller sit behind shared pointers
 * to constant values, which are replaced and not edited.
 */
#include "BillingDocument.h"

#include "Client.h"
#include "DocumentTotals.h"
#include "LinkPairs.h"
#include "platform/Rounding.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

#include <limits>

namespace {

qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 result = 0;
    // An overflow can go up only when b is negative and down only when b is positive, so the sign
    // of b picks the bound: the lowest qint64 minus 1 stays the lowest.
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

} // namespace

BillingDocument::BillingDocument(DocumentKind kind)
    : m_kindRaw(rawText(kind)), m_statusRaw(rawText(DocumentStatus::draft)), m_createdAt(QDateTime::currentDateTime()),
      m_vatModeRaw(rawText(VatMode::standard))
{
    m_uuid = StoredUuid(UuidText::make());
}

// Makes no uuid and reads no clock, unlike the constructor above.
BillingDocument::BillingDocument(StoredRow)
{
}

BillingDocument::BillingDocument(Detached)
{
}

std::shared_ptr<const BillingDocument> BillingDocument::detachedCopy() const
{
    // Built bare: a year's export holds one copy per document, and a fresh uuid or clock reading would be wasted.
    std::shared_ptr<BillingDocument> copy(new BillingDocument(Detached{}));
    copy->m_uuid = m_uuid;
    copy->m_syncedHash = m_syncedHash;
    copy->m_kindRaw = m_kindRaw;
    copy->m_statusRaw = m_statusRaw;
    copy->m_number = m_number;
    copy->m_counter = m_counter;
    copy->m_period = m_period;
    // Through the getters: a date read from the store turns local on its first reading, which writes the member.
    copy->m_createdAt = createdAt();
    copy->m_issueDate = issueDate();
    copy->m_dueDate = dueDate();
    copy->m_validUntil = validUntil();
    copy->m_serviceDate = serviceDate();
    copy->m_lines = m_lines;
    copy->m_vatModeRaw = m_vatModeRaw;
    copy->m_paymentTermsDays = m_paymentTermsDays;
    copy->m_notes = m_notes;
    copy->m_internalNote = m_internalNote;
    copy->m_paidCents = m_paidCents;
    copy->m_paidDate = paidDate();
    copy->m_sentAt = sentAt();
    copy->m_creditedCents = m_creditedCents;
    copy->m_reminderCount = m_reminderCount;
    copy->m_lastReminderAt = lastReminderAt();
    // buyerInfo() gives a party in every case, so the copy's buyer is fixed here and reading it
    // does not need the client, whose link is not copied.
    copy->m_buyer = std::make_shared<const std::optional<PartyInfo>>(buyerInfo());
    copy->m_seller = m_seller;
    copy->m_vehicleLabel = m_vehicleLabel;
    copy->m_structuredReference = m_structuredReference;
    copy->m_relatedUUID = m_relatedUUID;
    copy->m_relatedNumber = m_relatedNumber;
    copy->m_relatedDate = relatedDate();
    // Worked out here, so that readers on other threads find them made.
    copy->m_figures = figures();
    copy->m_grossCents = linesGrossCents();
    return copy;
}

const BillingDocument::HeldParty& BillingDocument::noParty()
{
    // An absent party is a pointer to an empty optional, not a null pointer: the members are
    // dereferenced without a check.
    static const HeldParty none = std::make_shared<const std::optional<PartyInfo>>();
    return none;
}

BillingDocument::HeldParty BillingDocument::held(std::optional<PartyInfo> party, HeldParty& last)
{
    if (!party)
        return noParty();
    // last remembers one party, so only neighbours in a row share an object: A, A, B makes two,
    // while A, B, A makes three. It is set only from a filled party, which keeps **last valid.
    if (!last || **last != *party)
        last = std::make_shared<const std::optional<PartyInfo>>(std::move(party));
    return last;
}

void BillingDocument::setParty(HeldParty& member, const std::optional<PartyInfo>& value)
{
    // An equal value does not mark the document as changed.
    if (*member == value)
        return;
    // A new object, as the old one may be shared with a copy or another document.
    member = std::make_shared<const std::optional<PartyInfo>>(value);
    markChanged();
}

void BillingDocument::visitFields(FieldVisitor& visitor)
{
    const bool takesValues = visitor.takesValues();
    // The held parties are constant, so the visitor works on local copies, which go back into the
    // members at the end.
    std::optional<PartyInfo> buyer = takesValues ? *m_buyer : std::nullopt;
    std::optional<PartyInfo> seller = takesValues ? *m_seller : std::nullopt;
    // The visitor may read the fields from the store or a pulled record; one that only reads them changes nothing.
    if (takesValues) {
        // Cleared first, or the calls at the end would return figures of the old dates, lines and
        // VAT mode.
        m_figures.reset();
        m_grossCents.reset();
    }
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    visitor.field("kindRaw", m_kindRaw);
    visitor.field("statusRaw", m_statusRaw);
    visitor.field("number", m_number);
    visitor.field("counter", m_counter);
    visitor.field("period", m_period);
    visitor.field("createdAt", m_createdAt);
    visitor.field("issueDate", m_issueDate);
    visitor.field("dueDate", m_dueDate);
    visitor.field("validUntil", m_validUntil);
    visitor.field("serviceDate", m_serviceDate);
    visitor.blob("lines", m_lines, DocumentLine::toBlobArray, DocumentLine::fromBlobArray);
    visitor.field("vatModeRaw", m_vatModeRaw);
    visitor.field("paymentTermsDays", m_paymentTermsDays);
    visitor.field("notes", m_notes);
    visitor.field("internalNote", m_internalNote);
    visitor.field("paidCents", m_paidCents);
    visitor.field("paidDate", m_paidDate);
    visitor.field("sentAt", m_sentAt);
    visitor.field("creditedCents", m_creditedCents);
    visitor.field("reminderCount", m_reminderCount);
    visitor.field("lastReminderAt", m_lastReminderAt);
    visitor.blob("buyer", buyer, &PartyInfo::toBlob, PartyInfo::fromBlob);
    visitor.blob("seller", seller, &PartyInfo::toBlob, PartyInfo::fromBlob);
    visitor.field("vehicleLabel", m_vehicleLabel);
    visitor.field("structuredReference", m_structuredReference);
    visitor.field("relatedUUID", m_relatedUUID);
    visitor.field("relatedNumber", m_relatedNumber);
    visitor.field("relatedDate", m_relatedDate);
    visitLink<ClientDocuments>(visitor, "client", *this);
    if (!takesValues)
        return;
    // One memory per thread, so threads reading documents at the same time need no lock for it.
    thread_local HeldParty lastBuyer;
    thread_local HeldParty lastSeller;
    if (*m_buyer != buyer)
        m_buyer = held(std::move(buyer), lastBuyer);
    if (*m_seller != seller)
        m_seller = held(std::move(seller), lastSeller);
    // Worked out while the fields are at hand, on the worker that reads them when the library opens, rather than by
    // the first list that orders or adds up every document.
    (void)figures();
    (void)linesGrossCents();
}

void BillingDocument::forEachLinked(const std::function<void(Record&)>& action)
{
    if (const auto owner = client())
        action(*owner);
}

void BillingDocument::detachLinks()
{
    Links::set<ClientDocuments>(*this, nullptr);
}

std::shared_ptr<Client> BillingDocument::client() const
{
    // Null without a client or once it has been destroyed: the document does not keep its client
    // alive.
    return m_client.lock();
}

void BillingDocument::setClient(const std::shared_ptr<Client>& client)
{
    Links::set<ClientDocuments>(*this, client);
}

DocumentKind BillingDocument::kind() const
{
    return fromRawText(m_kindRaw, DocumentKind::invoice);
}

DocumentStatus BillingDocument::status() const
{
    return fromRawText(m_statusRaw, DocumentStatus::draft);
}

void BillingDocument::setStatus(DocumentStatus status)
{
    setStatusRaw(rawText(status));
}

VatMode BillingDocument::vatMode() const
{
    return fromRawText(m_vatModeRaw, VatMode::standard);
}

void BillingDocument::setVatMode(VatMode mode)
{
    setVatModeRaw(rawText(mode));
}

// The dates are read as the store left them, in UTC until a reader first wants them local: turning them local
// here would cost a time-zone conversion each.
const BillingDocument::Figures& BillingDocument::figures() const
{
    if (!m_figures) {
        const auto moment = [](const std::optional<QDateTime>& date) {
            return date ? std::optional(date->toMSecsSinceEpoch()) : std::nullopt;
        };
        // Milliseconds since the epoch are the same for a date held in UTC or in local time, so no
        // conversion is needed.
        m_figures = Figures{m_createdAt.toMSecsSinceEpoch(), moment(m_issueDate), moment(m_dueDate)};
    }
    return *m_figures;
}

qint64 BillingDocument::linesGrossCents() const
{
    if (!m_grossCents) {
        const DocumentTotals totals(m_lines, vatMode());
        // 10000 net and 2100 VAT give 12100, kept until the cache is cleared.
        m_grossCents = Rounding::saturatingAdd(totals.netCents, totals.vatCents());
    }
    return *m_grossCents;
}

qint64 BillingDocument::dueCents() const
{
    // 12100 gross, 2000 credited and 5000 paid leave 5100; with 13000 paid and no credit the
    // result is -900, which counts as 0.
    const qint64 due = saturatingSubtract(saturatingSubtract(linesGrossCents(), m_creditedCents), m_paidCents);
    return due >= 1 ? due : 0;
}

PartyInfo BillingDocument::buyerInfo() const
{
    // A buyer held by the document wins over the linked client, so later edits of the client do
    // not reach it.
    if (*m_buyer)
        return **m_buyer;
    if (const auto owner = client())
        return PartyInfo::fromClient(*owner);
    return PartyInfo();
}

bool BillingDocument::isOverdue(const QDateTime& now) const
{
    // The status decides, not the amounts: dueCents() plays no part.
    if (kind() != DocumentKind::invoice || status() != DocumentStatus::issued || !m_dueDate)
        return false;
    // Compared with the start of today in local time: an invoice due on the 10th, at whatever
    // hour, is not overdue that day but is from the start of the 11th.
    return *m_dueDate < now.toLocalTime().date().startOfDay();
}

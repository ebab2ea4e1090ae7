/*
 * Makes blank records by type for the store and passes each record's changes to its context. The
 * setters here end in markChanged, which reports a column to save, while notifyChanged reports a
 * change with nothing to write; outside a context both do nothing. Table numbers are RecordType
 * values cast to int, so the enum, the table names and makeRow must stay in step.
 */
#include "Record.h"

#include "BillingDocument.h"
#include "BillingSettings.h"
#include "Client.h"
#include "Expense.h"
#include "Job.h"
#include "ModelContext.h"
#include "PendingDeletion.h"
#include "TuneFile.h"
#include "Vehicle.h"
#include "store/RecordArena.h"
#include "store/StoreSchema.h"

namespace {

// Dates live in local time whatever form they were given in, so that a record reads the same before and after
// a trip through the store (which keeps the instant).
QDateTime localForm(const QDateTime& value)
{
    // An invalid date has no instant to convert and passes through as it is.
    return value.isValid() ? value.toLocalTime() : value;
}

// T needs a constructor from StoredRow. With an arena, the object and its reference counts share
// one allocation taken through RecordAllocator.
template <class T> std::shared_ptr<Record> made(StoredRow row, RecordArena* arena)
{
    if (arena)
        return std::allocate_shared<T>(RecordAllocator<T>(arena), row);
    return std::make_shared<T>(row);
}

} // namespace

std::shared_ptr<Record> Record::makeRow(RecordType type, RecordArena* arena)
{
    switch (type) {
    case RecordType::client:
        return made<Client>(StoredRow(), arena);
    case RecordType::vehicle:
        return made<Vehicle>(StoredRow(), arena);
    case RecordType::job:
        return made<Job>(StoredRow(), arena);
    case RecordType::tuneFile:
        return made<TuneFile>(StoredRow(), arena);
    case RecordType::pendingDeletion:
        return made<PendingDeletion>(StoredRow(), arena);
    case RecordType::billingDocument:
        return made<BillingDocument>(StoredRow(), arena);
    case RecordType::billingSettings:
        return made<BillingSettings>(StoredRow(), arena);
    case RecordType::expense:
        return made<Expense>(StoredRow(), arena);
    }
    // Reached only by a value outside the enum, such as table number 8 cast by the schema's
    // factory.
    return nullptr;
}

const StoreSchema& Record::storeSchema()
{
    // In the order of RecordType.
    static const StoreSchema schema(
        {QStringLiteral("Client"), QStringLiteral("Vehicle"), QStringLiteral("Job"), QStringLiteral("TuneFile"),
            QStringLiteral("PendingDeletion"), QStringLiteral("BillingDocument"), QStringLiteral("BillingSettings"),
            QStringLiteral("Expense")},
        [](int table, RecordArena* arena) -> std::shared_ptr<TableRow> { return makeRow(RecordType(table), arena); });
    return schema;
}

void Record::assign(QDateTime& member, const QDateTime& value)
{
    // The explicit template argument selects the template in the header; a plain call would pick
    // this overload again and recurse without end.
    assign<QDateTime>(member, localForm(value));
}

void Record::assign(std::optional<QDateTime>& member, const std::optional<QDateTime>& value)
{
    assign<std::optional<QDateTime>>(member, value ? std::optional(localForm(*value)) : std::nullopt);
}

void Record::setUuid(const QString& value)
{
    const StoredUuid uuid(value);
    if (uuid == m_uuid)
        return;
    // Runs while m_uuid still holds the old value, so an override can still find what it derived
    // from it.
    uuidChanging();
    m_uuid = uuid;
    markChanged();
}

void Record::markChanged()
{
    if (m_context)
        m_context->recordDidChange(*this, true);
}

void Record::notifyChanged()
{
    if (m_context)
        m_context->recordDidChange(*this, false);
}

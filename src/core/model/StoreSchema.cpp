/*
 * Derives the tables of a store from the records themselves: an empty record of each type is
 * visited once, and the names and C++ types of its fields become the quoted columns and their SQL
 * types. The column lists are cached for the life of the program and keep the order of the visit,
 * so code that binds or reads by position depends on visitFields not changing its order. The same
 * makeRow that serves this visit also makes the records that take a row's values, on the heap or
 * in an arena.
 */
#include "StoreSchema.h"

#include "BillingDocument.h"
#include "BillingSettings.h"
#include "Client.h"
#include "Expense.h"
#include "FieldVisitor.h"
#include "Job.h"
#include "PendingDeletion.h"
#include "RecordArena.h"
#include "TuneFile.h"
#include "Vehicle.h"

#include <QStringList>

#include <array>

namespace {

// Nothing inside the name is escaped, so it must not contain a double quote. The result goes into
// SQL as it is and must not be quoted again.
QString quoted(const char* name)
{
    return u'"' + QString::fromLatin1(name) + u'"';
}

// The field values are not looked at, so visiting an empty record is enough. A new kind of field
// needs its overload here, with the SQL type that its values are stored as.
class ColumnLister final : public FieldVisitor {
public:
    QList<StoreSchema::Column> columns;

    void field(const char* name, QString&) override { add(name, "TEXT"); }
    void field(const char* name, DigestText&) override { add(name, "TEXT"); }
    void field(const char* name, std::optional<QString>&) override { add(name, "TEXT"); }
    void field(const char* name, qint64&) override { add(name, "INTEGER"); }
    void field(const char* name, std::optional<qint64>&) override { add(name, "INTEGER"); }
    void field(const char* name, double&) override { add(name, "REAL"); }
    void field(const char* name, std::optional<double>&) override { add(name, "REAL"); }
    void field(const char* name, bool&) override { add(name, "INTEGER"); }
    void field(const char* name, QDateTime&) override { add(name, "INTEGER"); }
    void field(const char* name, std::optional<QDateTime>&) override { add(name, "INTEGER"); }
    void field(const char* name, QList<DocumentLine>&) override { add(name, "BLOB"); }
    void field(const char* name, PartyInfo&) override { add(name, "BLOB"); }
    void field(const char* name, std::optional<PartyInfo>&) override { add(name, "BLOB"); }
    void field(const char* name, QMap<QString, qint64>&) override { add(name, "BLOB"); }
    void link(const char* name, RecordType, qint64, const std::function<void(Record&)>&) override
    {
        add(name, "INTEGER");
    }

private:
    void add(const char* name, const char* sqlType) { columns.append({quoted(name), QString::fromLatin1(sqlType)}); }
};

} // namespace

QString StoreSchema::tableName(RecordType type)
{
    switch (type) {
    case RecordType::client:
        return quoted("Client");
    case RecordType::vehicle:
        return quoted("Vehicle");
    case RecordType::job:
        return quoted("Job");
    case RecordType::tuneFile:
        return quoted("TuneFile");
    case RecordType::pendingDeletion:
        return quoted("PendingDeletion");
    case RecordType::billingDocument:
        return quoted("BillingDocument");
    case RecordType::billingSettings:
        return quoted("BillingSettings");
    case RecordType::expense:
        return quoted("Expense");
    }
    return QString();
}

// Filled on first use, which is thread-safe for a local static. The array is indexed by the number
// of the type, so the RecordType values have to run from 0 to recordTypeCount - 1 without gaps.
const QList<StoreSchema::Column>& StoreSchema::columns(RecordType type)
{
    static const auto all = [] {
        std::array<QList<Column>, recordTypeCount> made;
        for (int i = 0; i < recordTypeCount; ++i) {
            ColumnLister lister;
            makeRow(RecordType(i))->visitFields(lister);
            made[i] = lister.columns;
        }
        return made;
    }();
    return all[static_cast<int>(type)];
}

// Keeps the order of columns, so the nth name belongs to the nth visited field. The id is not in
// it and has to be added by whoever builds the statement.
QString StoreSchema::columnList(RecordType type)
{
    QStringList names;
    for (const Column& column : columns(type))
        names.append(column.name);
    return names.join(QStringLiteral(", "));
}

namespace {

template <class T> std::shared_ptr<Record> made(StoredRow row, RecordArena* arena)
{
    // allocate_shared puts the record and its reference counts into one allocation from the given
    // allocator; without an arena, make_shared does the same on the heap.
    if (arena)
        return std::allocate_shared<T>(RecordAllocator<T>(arena), row);
    return std::make_shared<T>(row);
}

} // namespace

// The switch has no default, so a compiler can warn when a new type is not handled; the null after
// it is for a value outside the enumeration.
std::shared_ptr<Record> StoreSchema::makeRow(RecordType type, RecordArena* arena)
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
    return nullptr;
}

/*
 * Works out each table's columns from the rows themselves: the constructor makes an empty row per
 * table, lets a visitor list its fields, and keeps the quoted names with their SQL types. The
 * other methods look these up by table index, which they don't check, so it must lie between 0 and
 * tableCount() - 1.
 */
#include "StoreSchema.h"

#include "FieldVisitor.h"

namespace {

// In quotes, a name that is also an SQL keyword still reads as an identifier.
QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

// Only the name and the chosen overload count; the field's value is ignored. An optional field
// gets the same type as a plain one, since an SQLite column of any of these types can hold NULL.
class ColumnLister final : public FieldVisitor {
public:
    QList<StoreSchema::Column> columns;

    void field(const char* name, QString&) override { add(name, "TEXT"); }
    void field(const char* name, DigestText&) override { add(name, "TEXT"); }
    void field(const char* name, StoredUuid&) override { add(name, "TEXT"); }
    void field(const char* name, ShortText&) override { add(name, "TEXT"); }
    void field(const char* name, std::optional<QString>&) override { add(name, "TEXT"); }
    void field(const char* name, qint64&) override { add(name, "INTEGER"); }
    void field(const char* name, std::optional<qint64>&) override { add(name, "INTEGER"); }
    void field(const char* name, double&) override { add(name, "REAL"); }
    void field(const char* name, std::optional<double>&) override { add(name, "REAL"); }
    void field(const char* name, bool&) override { add(name, "INTEGER"); }
    void field(const char* name, QDateTime&) override { add(name, "INTEGER"); }
    void field(const char* name, std::optional<QDateTime>&) override { add(name, "INTEGER"); }
    void field(const char* name, QMap<QString, qint64>&) override { add(name, "BLOB"); }
    void field(const char* name, const BlobField&) override { add(name, "BLOB"); }
    void link(const char* name, int, qint64, const std::function<void(TableRow&)>&) override { add(name, "INTEGER"); }

private:
    void add(const char* name, const char* sqlType)
    {
        columns.append({quoted(QString::fromLatin1(name)), QString::fromLatin1(sqlType)});
    }
};

} // namespace

StoreSchema::StoreSchema(const QStringList& tableNames, MakeRow rowMaker) : m_makeRow(rowMaker)
{
    for (const QString& name : tableNames) {
        ColumnLister lister;
        // The size before the push is the index this table is about to get: 0 for the first name,
        // 1 for the second. The row is needed only for this visit, so it takes no arena.
        m_makeRow(int(m_tables.size()), nullptr)->visitFields(lister);
        m_tables.push_back({quoted(name), lister.columns});
    }
}

QString StoreSchema::tableName(int table) const
{
    return m_tables[size_t(table)].name;
}

const QList<StoreSchema::Column>& StoreSchema::columns(int table) const
{
    return m_tables[size_t(table)].columns;
}

QString StoreSchema::columnList(int table) const
{
    QStringList names;
    for (const Column& column : columns(table))
        names.append(column.name);
    return names.join(QStringLiteral(", "));
}

std::shared_ptr<TableRow> StoreSchema::makeRow(int table, RecordArena* arena) const
{
    return m_makeRow(table, arena);
}

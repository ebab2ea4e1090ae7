#include "StoreFile.h"

#include "BillingDocument.h"
#include "BillingSettings.h"
#include "Client.h"
#include "Expense.h"
#include "FieldVisitor.h"
#include "Job.h"
#include "PendingDeletion.h"
#include "TuneFile.h"
#include "Vehicle.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr quint32 applicationId = 0x4D52564C; // "MRVL"
constexpr quint32 schemaUserVersion = 10000; // 1.0.0 as major × 10000 + minor × 100 + patch
constexpr auto streamVersion = QDataStream::Qt_6_4;

const char* tableName(RecordType type)
{
    switch (type) {
    case RecordType::client:
        return "Client";
    case RecordType::vehicle:
        return "Vehicle";
    case RecordType::job:
        return "Job";
    case RecordType::tuneFile:
        return "TuneFile";
    case RecordType::pendingDeletion:
        return "PendingDeletion";
    case RecordType::billingDocument:
        return "BillingDocument";
    case RecordType::billingSettings:
        return "BillingSettings";
    case RecordType::expense:
        return "Expense";
    }
    return "";
}

QString quoted(const char* name)
{
    return u'"' + QString::fromLatin1(name) + u'"';
}

// Structured values, kept whole in one binary column each.

QByteArray encodeLines(const QList<DocumentLine>& lines)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint32(lines.size());
    for (const DocumentLine& line : lines) {
        out << line.id << line.description << line.quantity << qint64(line.unitCents) << line.vatRate
            << line.discountPercent;
    }
    return bytes;
}

std::optional<QList<DocumentLine>> decodeLines(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 count = 0;
    in >> count;
    QList<DocumentLine> lines;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DocumentLine line;
        qint64 unitCents = 0;
        in >> line.id >> line.description >> line.quantity >> unitCents >> line.vatRate >> line.discountPercent;
        line.unitCents = unitCents;
        lines.append(line);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return lines;
}

QByteArray encodeParty(const PartyInfo& party)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << party.name << party.company << party.street << party.postalCode << party.city << party.country
        << party.vatNumber << party.email << party.phone << party.iban << party.bic << party.website;
    return bytes;
}

std::optional<PartyInfo> decodeParty(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    PartyInfo party;
    in >> party.name >> party.company >> party.street >> party.postalCode >> party.city >> party.country
        >> party.vatNumber >> party.email >> party.phone >> party.iban >> party.bic >> party.website;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return party;
}

QByteArray encodeCounters(const QMap<QString, qint64>& counters)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint32(counters.size());
    for (auto it = counters.begin(); it != counters.end(); ++it)
        out << it.key() << it.value();
    return bytes;
}

std::optional<QMap<QString, qint64>> decodeCounters(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 count = 0;
    in >> count;
    QMap<QString, qint64> counters;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        qint64 value = 0;
        in >> key >> value;
        counters.insert(key, value);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return counters;
}

// A present text is never written as NULL, which stands for an absent one.
QString presentText(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

struct Column {
    QString name;
    const char* sqlType;
};

class ColumnLister final : public FieldVisitor {
public:
    QList<Column> columns;

    void field(const char* name, QString&) override { add(name, "TEXT"); }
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
    void add(const char* name, const char* sqlType) { columns.append({quoted(name), sqlType}); }
};

// Binds a record's columns to an insert statement whose first parameter is the row id.
class RowWriter final : public FieldVisitor {
public:
    explicit RowWriter(QSqlQuery& query) : m_query(query) { }

    void field(const char*, QString& value) override { bind(value); }
    void field(const char*, std::optional<QString>& value) override
    {
        bind(value ? QVariant(presentText(*value)) : QVariant());
    }
    void field(const char*, qint64& value) override { bind(value); }
    void field(const char*, std::optional<qint64>& value) override { bind(value ? QVariant(*value) : QVariant()); }
    // SQLite keeps no NaN: it becomes NULL, which reads back as NaN.
    void field(const char*, double& value) override { bind(value); }
    void field(const char*, std::optional<double>& value) override { bind(value ? QVariant(*value) : QVariant()); }
    void field(const char*, bool& value) override { bind(qint64(value ? 1 : 0)); }
    void field(const char*, QDateTime& value) override { bind(date(value)); }
    void field(const char*, std::optional<QDateTime>& value) override { bind(value ? date(*value) : QVariant()); }
    void field(const char*, QList<DocumentLine>& value) override { bind(encodeLines(value)); }
    void field(const char*, PartyInfo& value) override { bind(encodeParty(value)); }
    void field(const char*, std::optional<PartyInfo>& value) override
    {
        bind(value ? QVariant(encodeParty(*value)) : QVariant());
    }
    void field(const char*, QMap<QString, qint64>& value) override { bind(encodeCounters(value)); }
    void link(const char*, RecordType, qint64 targetRowId, const std::function<void(Record&)>&) override
    {
        bind(targetRowId > 0 ? QVariant(targetRowId) : QVariant());
    }

private:
    static QVariant date(const QDateTime& value)
    {
        return value.isValid() ? QVariant(value.toMSecsSinceEpoch()) : QVariant();
    }
    void bind(const QVariant& value) { m_query.bindValue(m_index++, value); }

    QSqlQuery& m_query;
    int m_index = 1;
};

// Reads a record's columns from a row whose first column is the row id.
class RowReader final : public FieldVisitor {
public:
    RowReader(QSqlQuery& query, const StoreFile::Tables& tables) : m_query(query), m_tables(tables) { }

    // The first column that could not be read, empty when all could.
    QString problem;

    void field(const char*, QString& value) override { value = next().toString(); }
    void field(const char*, std::optional<QString>& value) override
    {
        const QVariant cell = next();
        value = isNull() ? std::nullopt : std::optional(presentText(cell.toString()));
    }
    void field(const char*, qint64& value) override { value = next().toLongLong(); }
    void field(const char*, std::optional<qint64>& value) override
    {
        const QVariant cell = next();
        value = isNull() ? std::nullopt : std::optional(cell.toLongLong());
    }
    void field(const char*, double& value) override
    {
        const QVariant cell = next();
        value = isNull() ? std::numeric_limits<double>::quiet_NaN() : cell.toDouble();
    }
    void field(const char*, std::optional<double>& value) override
    {
        const QVariant cell = next();
        value = isNull() ? std::nullopt : std::optional(cell.toDouble());
    }
    void field(const char*, bool& value) override { value = next().toLongLong() != 0; }
    void field(const char*, QDateTime& value) override
    {
        const QVariant cell = next();
        value = isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(cell.toLongLong());
    }
    void field(const char*, std::optional<QDateTime>& value) override
    {
        const QVariant cell = next();
        value = isNull() ? std::nullopt : std::optional(QDateTime::fromMSecsSinceEpoch(cell.toLongLong()));
    }
    void field(const char* name, QList<DocumentLine>& value) override { decode(name, value, decodeLines); }
    void field(const char* name, PartyInfo& value) override { decode(name, value, decodeParty); }
    void field(const char* name, std::optional<PartyInfo>& value) override
    {
        const QVariant cell = next();
        if (isNull()) {
            value.reset();
            return;
        }
        value = decodeParty(cell.toByteArray());
        if (!value)
            problem = QString::fromLatin1(name);
    }
    void field(const char* name, QMap<QString, qint64>& value) override { decode(name, value, decodeCounters); }
    void link(const char*, RecordType targetType, qint64, const std::function<void(Record&)>& attach) override
    {
        const qint64 id = next().toLongLong();
        if (id <= 0)
            return;
        const auto& table = m_tables[static_cast<int>(targetType)];
        // A row id that names no record is read as no link; the next write of the record clears it.
        if (const auto found = table.find(id); found != table.end())
            attach(*found->second);
    }

private:
    QVariant next() { return m_query.value(++m_index); }
    bool isNull() const { return m_query.isNull(m_index); }

    template <class V, class Decoder> void decode(const char* name, V& value, Decoder decoder)
    {
        auto decoded = decoder(next().toByteArray());
        if (decoded)
            value = std::move(*decoded);
        else
            problem = QString::fromLatin1(name);
    }

    QSqlQuery& m_query;
    const StoreFile::Tables& m_tables;
    int m_index = 0;
};

std::optional<StoreError> checkHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StoreError(StoreError::Code::cannotOpen, file.errorString());
    const QByteArray header = file.read(100);
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return StoreError(StoreError::Code::notAStore);
    if (header.size() < 100)
        return StoreError(StoreError::Code::damaged);
    if (qFromBigEndian<quint32>(header.constData() + 68) != applicationId)
        return StoreError(StoreError::Code::notAStore);
    if (qFromBigEndian<quint32>(header.constData() + 60) != schemaUserVersion)
        return StoreError(StoreError::Code::unsupportedVersion);
    return std::nullopt;
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("mervalon-store-%1").arg(++counter);
}

QString errorText(const QSqlError& error)
{
    return error.text().trimmed();
}

// Files that a failed creation leaves behind are removed; an empty file that was there stays empty.
void discardCreated(const QString& path, bool existed)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    if (existed)
        QFile::resize(path, 0);
    else
        QFile::remove(path);
}

} // namespace

std::shared_ptr<Record> StoreFile::makeRow(RecordType type)
{
    switch (type) {
    case RecordType::client:
        return std::make_shared<Client>(StoredRow());
    case RecordType::vehicle:
        return std::make_shared<Vehicle>(StoredRow());
    case RecordType::job:
        return std::make_shared<Job>(StoredRow());
    case RecordType::tuneFile:
        return std::make_shared<TuneFile>(StoredRow());
    case RecordType::pendingDeletion:
        return std::make_shared<PendingDeletion>(StoredRow());
    case RecordType::billingDocument:
        return std::make_shared<BillingDocument>(StoredRow());
    case RecordType::billingSettings:
        return std::make_shared<BillingSettings>(StoredRow());
    case RecordType::expense:
        return std::make_shared<Expense>(StoredRow());
    }
    return nullptr;
}

const QStringList& StoreFile::columnNames(RecordType type)
{
    static const auto names = [] {
        std::array<QStringList, recordTypeCount> made;
        for (int i = 0; i < recordTypeCount; ++i) {
            ColumnLister lister;
            makeRow(RecordType(i))->visitFields(lister);
            for (const Column& column : lister.columns)
                made[i].append(column.name);
        }
        return made;
    }();
    return names[static_cast<int>(type)];
}

StoreFile::StoreFile(QString connectionName, const QString& path) : m_connectionName(std::move(connectionName))
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName).setDatabaseName(path);
}

StoreFile::~StoreFile()
{
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase StoreFile::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

StoreResult<std::unique_ptr<StoreFile>> StoreFile::open(const QString& path, Tables& tables)
{
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed && !info.isFile())
        return StoreError(StoreError::Code::cannotOpen);
    // An empty file holds nothing yet; SQLite makes a new database in it.
    const bool fresh = !existed || (info.size() == 0 && !QFileInfo::exists(path + QStringLiteral("-wal")));
    if (!fresh) {
        if (auto problem = checkHeader(path))
            return *problem;
    }

    auto file = std::unique_ptr<StoreFile>(new StoreFile(nextConnectionName(), path));
    if (!file->database().open()) {
        const QString detail = errorText(file->database().lastError());
        file.reset();
        if (fresh)
            discardCreated(path, existed);
        return StoreError(StoreError::Code::cannotOpen, detail);
    }
    const std::optional<StoreError> problem = fresh ? file->create() : file->load(tables);
    if (problem) {
        file.reset();
        tables = {};
        if (fresh)
            discardCreated(path, existed);
        return *problem;
    }
    return file;
}

std::optional<StoreError> StoreFile::create()
{
    QSqlDatabase db = database();
    QStringList statements{
        QStringLiteral("PRAGMA application_id = %1").arg(applicationId),
        QStringLiteral("PRAGMA user_version = %1").arg(schemaUserVersion),
    };
    for (int i = 0; i < recordTypeCount; ++i) {
        ColumnLister lister;
        makeRow(RecordType(i))->visitFields(lister);
        QStringList definitions{QStringLiteral("\"id\" INTEGER PRIMARY KEY")};
        for (const Column& column : lister.columns)
            definitions.append(column.name + u' ' + QLatin1String(column.sqlType));
        statements.append(QStringLiteral("CREATE TABLE %1 (%2)")
                              .arg(quoted(tableName(RecordType(i))), definitions.join(QStringLiteral(", "))));
    }
    if (!db.transaction())
        return StoreError(StoreError::Code::cannotOpen, errorText(db.lastError()));
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            const QString detail = errorText(query.lastError());
            db.rollback();
            return StoreError(StoreError::Code::cannotOpen, detail);
        }
    }
    if (!db.commit()) {
        const QString detail = errorText(db.lastError());
        db.rollback();
        return StoreError(StoreError::Code::cannotOpen, detail);
    }
    return useJournal(query);
}

std::optional<StoreError> StoreFile::load(Tables& tables)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (int i = 0; i < recordTypeCount; ++i) {
        const auto type = RecordType(i);
        const QString statement = QStringLiteral("SELECT \"id\", %1 FROM %2 ORDER BY \"id\"")
                                      .arg(columnNames(type).join(QStringLiteral(", ")), quoted(tableName(type)));
        if (!query.exec(statement))
            return StoreError(StoreError::Code::damaged, errorText(query.lastError()));
        auto& table = tables[i];
        while (query.next()) {
            auto record = makeRow(type);
            record->m_rowId = query.value(0).toLongLong();
            record->m_stored = true;
            RowReader reader(query, tables);
            record->visitFields(reader);
            if (!reader.problem.isEmpty()) {
                return StoreError(StoreError::Code::damaged,
                    QStringLiteral("%1 %2, %3")
                        .arg(QLatin1String(tableName(type)))
                        .arg(record->m_rowId)
                        .arg(reader.problem));
            }
            table.emplace_hint(table.end(), record->m_rowId, std::move(record));
        }
        if (query.lastError().isValid())
            return StoreError(StoreError::Code::damaged, errorText(query.lastError()));
    }
    return useJournal(query);
}

// WAL lets a save append what changed instead of rewriting pages in place; every commit reaches the disk.
std::optional<StoreError> StoreFile::useJournal(QSqlQuery& query)
{
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        || !query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return StoreError(StoreError::Code::cannotOpen, errorText(query.lastError()));
    query.finish();
    return std::nullopt;
}

StoreResult<void> StoreFile::write(
    const std::vector<std::pair<RecordType, qint64>>& deletions, const std::vector<Record*>& rows)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return StoreError(StoreError::Code::saveFailed, errorText(db.lastError()));
    const auto fail = [&db](const QSqlError& error) {
        const QString detail = errorText(error);
        db.rollback();
        return StoreError(StoreError::Code::saveFailed, detail);
    };

    std::array<std::optional<QSqlQuery>, recordTypeCount> deletes;
    for (const auto& [type, rowId] : deletions) {
        auto& query = deletes[static_cast<int>(type)];
        if (!query) {
            query.emplace(db);
            query->prepare(QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(quoted(tableName(type))));
        }
        query->bindValue(0, rowId);
        if (!query->exec())
            return fail(query->lastError());
    }

    // Insert-or-replace makes a retry harmless when a failed commit did reach the disk after all.
    std::array<std::optional<QSqlQuery>, recordTypeCount> upserts;
    for (Record* record : rows) {
        const RecordType type = record->type();
        auto& query = upserts[static_cast<int>(type)];
        if (!query) {
            const QStringList& columns = columnNames(type);
            QStringList placeholders(columns.size() + 1, QStringLiteral("?"));
            query.emplace(db);
            query->prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (\"id\", %2) VALUES (%3)")
                               .arg(quoted(tableName(type)), columns.join(QStringLiteral(", ")),
                                   placeholders.join(QStringLiteral(", "))));
        }
        query->bindValue(0, record->m_rowId);
        RowWriter writer(*query);
        record->visitFields(writer);
        if (!query->exec())
            return fail(query->lastError());
    }

    for (auto& query : deletes) {
        if (query)
            query->finish();
    }
    for (auto& query : upserts) {
        if (query)
            query->finish();
    }
    if (!db.commit())
        return fail(db.lastError());
    return {};
}

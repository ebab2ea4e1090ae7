#include "StoreFile.h"

#include "FieldVisitor.h"
#include "StoreBlob.h"
#include "StoreLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <atomic>
#include <optional>

namespace {

constexpr quint32 applicationId = 0x4D52564C; // "MRVL"
constexpr quint32 schemaUserVersion = 10000; // 1.0.0 as major × 10000 + minor × 100 + patch

// Added beside the tables of version 1.0.0, which a program that does not know it leaves alone. Rows are numbered by
// StoreMemory, which holds every entry and keeps each key once: an index of set and key would put back the scattered
// writes the numbering avoids.
constexpr const char* memoryTable
    = "CREATE TABLE IF NOT EXISTS \"Memory\" (\"id\" INTEGER PRIMARY KEY, \"set\" TEXT NOT NULL, "
      "\"key\" TEXT NOT NULL, \"value\" BLOB NOT NULL)";

// The first table of the memory, keyed by set and key, hands its entries over once.
constexpr const char* memoryByKey = "SELECT count(*) > 0 AND count(*) FILTER (WHERE name = 'id') = 0 "
                                    "FROM pragma_table_info('Memory')";
QByteArray memoryFromKeys()
{
    return QByteArray("BEGIN IMMEDIATE; ALTER TABLE \"Memory\" RENAME TO \"MemoryByKey\"; ") + memoryTable
        + "; INSERT INTO \"Memory\" (\"set\", \"key\", \"value\") "
          "SELECT \"set\", \"key\", \"value\" FROM \"MemoryByKey\"; DROP TABLE \"MemoryByKey\"; COMMIT";
}

// Binds a record's columns to an insert statement whose first parameter is the row id.
class RowWriter final : public FieldVisitor {
public:
    explicit RowWriter(QSqlQuery& query) : m_query(query) { }

    void field(const char*, QString& value) override { bind(value); }
    void field(const char*, DigestText& value) override { bind(value.text()); }
    void field(const char*, StoredUuid& value) override { bind(value.text()); }
    void field(const char*, ShortText& value) override { bind(value.text()); }
    void field(const char*, std::optional<QString>& value) override
    {
        bind(value ? QVariant(StoreSchema::presentText(*value)) : QVariant());
    }
    void field(const char*, qint64& value) override { bind(value); }
    void field(const char*, std::optional<qint64>& value) override { bind(value ? QVariant(*value) : QVariant()); }
    // SQLite keeps no NaN: it becomes NULL, which reads back as NaN.
    void field(const char*, double& value) override { bind(value); }
    void field(const char*, std::optional<double>& value) override { bind(value ? QVariant(*value) : QVariant()); }
    void field(const char*, bool& value) override { bind(qint64(value ? 1 : 0)); }
    void field(const char*, QDateTime& value) override { bind(date(value)); }
    void field(const char*, std::optional<QDateTime>& value) override { bind(value ? date(*value) : QVariant()); }
    void field(const char*, QMap<QString, qint64>& value) override { bind(StoreBlob::fromCounters(value)); }
    void field(const char*, const BlobField& value) override
    {
        const std::optional<QByteArray> bytes = value.bytes();
        bind(bytes ? QVariant(*bytes) : QVariant());
    }
    void link(const char*, int, qint64 targetRowId, const std::function<void(TableRow&)>&) override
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

// SQLite counts the memory of every connection under one mutex of the process; the parallel load would queue on
// it. Only possible before SQLite's first use in the process, so a later call changes nothing.
void keepNoMemoryStatistics()
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(done);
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

// Files that a failed creation leaves behind are removed; an empty file that was there stays empty. Through a
// symbolic link in the store's place, only what was made at the link's target goes: the link stays.
void discardCreated(const QString& target, bool existed)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));
    if (existed)
        QFile::resize(target, 0);
    else
        QFile::remove(target);
}

// A store that could open but not take a single change would lose every edit; its folder must also take the
// journal beside it.
bool canWrite(const QFileInfo& store)
{
    const QFileInfo folder(store.absolutePath());
    return (!store.exists() || store.isWritable()) && (!folder.exists() || folder.isWritable());
}

} // namespace

StoreFile::StoreFile(QString connectionName, const QString& path, const StoreSchema& schema)
    : m_connectionName(std::move(connectionName)), m_schema(schema)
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

Result<std::unique_ptr<StoreFile>, StoreError> StoreFile::open(
    const QString& path, const StoreSchema& schema, Tables& tables, StoreMemory& memory)
{
    tables.assign(size_t(schema.tableCount()), {});
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const bool existed = info.exists();
    if (existed && !info.isFile())
        return StoreError(StoreError::Code::cannotOpen);
    // An empty file holds nothing yet; SQLite makes a new database in it.
    const bool fresh = !existed || (info.size() == 0 && !QFileInfo::exists(target + QStringLiteral("-wal")));
    if (!fresh) {
        if (auto problem = checkHeader(path))
            return *problem;
    }
    if (!canWrite(QFileInfo(target)))
        return StoreError(StoreError::Code::readOnly);

    keepNoMemoryStatistics();
    auto file = std::unique_ptr<StoreFile>(new StoreFile(nextConnectionName(), path, schema));
    if (!file->database().open()) {
        const QString detail = errorText(file->database().lastError());
        file.reset();
        if (fresh)
            discardCreated(target, existed);
        return StoreError(StoreError::Code::cannotOpen, detail);
    }
    const std::optional<StoreError> problem = fresh ? file->create() : file->load(tables, memory);
    if (problem) {
        file.reset();
        tables = {};
        if (fresh)
            discardCreated(target, existed);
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
    for (int i = 0; i < m_schema.tableCount(); ++i) {
        QStringList definitions{QStringLiteral("\"id\" INTEGER PRIMARY KEY")};
        for (const StoreSchema::Column& column : m_schema.columns(i))
            definitions.append(column.name + u' ' + column.sqlType);
        statements.append(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(m_schema.tableName(i), definitions.join(QStringLiteral(", "))));
    }
    statements.append(QString::fromLatin1(memoryTable));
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

std::optional<StoreError> StoreFile::load(Tables& tables, StoreMemory& memory)
{
    QSqlDatabase db = database();
    const QVariant driverHandle = db.driver()->handle();
    if (qstrcmp(driverHandle.typeName(), "sqlite3*") != 0)
        return StoreError(StoreError::Code::cannotOpen);
    sqlite3* handle = *static_cast<sqlite3* const*>(driverHandle.constData());
    // Refused before the first read, which would leave a journal beside a file that SQLite may only read.
    if (sqlite3_db_readonly(handle, "main") == 1)
        return StoreError(StoreError::Code::readOnly);
    if (auto problem = StoreLoader::load(handle, m_schema, tables))
        return problem;
    if (auto problem = checkWritable(handle))
        return problem;
    if (auto problem = loadMemory(handle, memory))
        return problem;
    QSqlQuery query(db);
    return useJournal(query);
}

std::optional<StoreError> StoreFile::loadMemory(sqlite3* handle, StoreMemory& memory)
{
    if (auto problem = prepareMemoryTable(handle))
        return problem;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT \"id\", \"set\", \"key\", \"value\" FROM \"Memory\" ORDER BY \"id\"", -1,
            &statement, nullptr)
        != SQLITE_OK)
        return StoreError(StoreError::Code::cannotOpen, QString::fromUtf8(sqlite3_errmsg(handle)));
    const auto text = [statement](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(statement, column));
    };
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        const QByteArray value(
            static_cast<const char*>(sqlite3_column_blob(statement, 3)), sqlite3_column_bytes(statement, 3));
        memory.load(sqlite3_column_int64(statement, 0), text(1), QString::fromUtf8(text(2)), value);
    }
    sqlite3_finalize(statement);
    memory.loaded();
    if (result != SQLITE_DONE)
        return StoreError(StoreError::Code::damaged);
    return std::nullopt;
}

std::optional<StoreError> StoreFile::prepareMemoryTable(sqlite3* handle)
{
    const auto failure
        = [handle] { return StoreError(StoreError::Code::cannotOpen, QString::fromUtf8(sqlite3_errmsg(handle))); };
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, memoryByKey, -1, &statement, nullptr) != SQLITE_OK)
        return failure();
    const bool byKey = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
    sqlite3_finalize(statement);
    if (byKey && sqlite3_exec(handle, memoryFromKeys().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const StoreError error = failure();
        if (!sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    if (sqlite3_exec(handle, memoryTable, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure();
    return checkMemoryTable(handle);
}

// Every save writes the memory with the records: a "Memory" that another tool made a view, gave a trigger, or a
// column that our rows leave empty would fail each save, the user's own edits included, or drop entries unseen.
std::optional<StoreError> StoreFile::checkMemoryTable(sqlite3* handle)
{
    // Each query gives one text that says what is wrong with the table, or no row when nothing is.
    static const char* const problems[] = {
        "SELECT type FROM sqlite_master WHERE name = 'Memory' COLLATE NOCASE AND type != 'table'",
        "SELECT 'trigger ' || name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Memory' COLLATE NOCASE",
        "SELECT '\"' || name || '\" NOT NULL' FROM pragma_table_info('Memory') WHERE \"notnull\" AND dflt_value IS "
        "NULL AND name NOT IN ('id', 'set', 'key', 'value')",
        "SELECT '\"' || name || '\" PRIMARY KEY' FROM pragma_table_info('Memory') WHERE (pk > 0) != (name = 'id')",
        "SELECT 'id ' || id FROM \"Memory\" WHERE id < 1 LIMIT 1",
    };
    for (const char* query : problems) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, query, -1, &statement, nullptr) != SQLITE_OK)
            return StoreError(StoreError::Code::damaged, QString::fromUtf8(sqlite3_errmsg(handle)));
        const int result = sqlite3_step(statement);
        const QString found = result == SQLITE_ROW
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
            : QString();
        sqlite3_finalize(statement);
        if (result == SQLITE_ROW)
            return StoreError(StoreError::Code::damaged, QStringLiteral("\"Memory\" ") + found);
        if (result != SQLITE_DONE)
            return StoreError(StoreError::Code::damaged, QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    return std::nullopt;
}

// A write that is rolled back at once: it changes nothing, and fails on a store that could not keep a change, or
// that another program holds. (SQLite opens a file it may not write read-only, and only a write tells.)
std::optional<StoreError> StoreFile::checkWritable(sqlite3* handle)
{
    const QByteArray write = QByteArray("PRAGMA user_version = ") + QByteArray::number(schemaUserVersion);
    int result = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    QString detail = QString::fromUtf8(sqlite3_errmsg(handle));
    if (result == SQLITE_OK) {
        result = sqlite3_exec(handle, write.constData(), nullptr, nullptr, nullptr);
        detail = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    switch (result & 0xFF) {
    case SQLITE_OK:
        return std::nullopt;
    case SQLITE_READONLY:
        return StoreError(StoreError::Code::readOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError(StoreError::Code::inUse);
    default:
        return StoreError(StoreError::Code::cannotOpen, detail);
    }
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

Result<void, StoreError> StoreFile::write(const std::vector<std::pair<int, qint64>>& deletions,
    const std::vector<TableRow*>& rows, const std::vector<StoreMemory::Change>& memory)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return StoreError(StoreError::Code::saveFailed, errorText(db.lastError()));
    const auto fail = [&db](const QSqlError& error) {
        const QString detail = errorText(error);
        db.rollback();
        return StoreError(StoreError::Code::saveFailed, detail);
    };

    std::vector<std::optional<QSqlQuery>> deletes(size_t(m_schema.tableCount()));
    for (const auto& [table, rowId] : deletions) {
        auto& query = deletes[size_t(table)];
        if (!query) {
            query.emplace(db);
            query->prepare(QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(m_schema.tableName(table)));
        }
        query->bindValue(0, rowId);
        if (!query->exec())
            return fail(query->lastError());
    }

    // Insert-or-replace makes a retry harmless when a failed commit did reach the disk after all.
    std::vector<std::optional<QSqlQuery>> upserts(size_t(m_schema.tableCount()));
    for (TableRow* record : rows) {
        const int table = record->table();
        auto& query = upserts[size_t(table)];
        if (!query) {
            const QStringList placeholders(m_schema.columns(table).size() + 1, QStringLiteral("?"));
            query.emplace(db);
            query->prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (\"id\", %2) VALUES (%3)")
                               .arg(m_schema.tableName(table), m_schema.columnList(table),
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
    if (auto problem = writeMemory(memory)) {
        db.rollback();
        return *problem;
    }
    if (!db.commit())
        return fail(db.lastError());
    return {};
}

std::optional<StoreError> StoreFile::writeMemory(const std::vector<StoreMemory::Change>& changes)
{
    if (changes.empty())
        return std::nullopt;
    QSqlQuery put(database());
    QSqlQuery remove(database());
    put.prepare(
        QStringLiteral("INSERT OR REPLACE INTO \"Memory\" (\"id\", \"set\", \"key\", \"value\") VALUES (?, ?, ?, ?)"));
    remove.prepare(QStringLiteral("DELETE FROM \"Memory\" WHERE \"id\" = ?"));
    for (const StoreMemory::Change& change : changes) {
        QSqlQuery& query = change.value ? put : remove;
        query.bindValue(0, change.row);
        if (change.value) {
            query.bindValue(1, change.set);
            query.bindValue(2, change.key);
            query.bindValue(3, change.value->isNull() ? QByteArray("") : *change.value);
        }
        if (!query.exec())
            return StoreError(StoreError::Code::saveFailed, errorText(query.lastError()));
    }
    put.finish();
    remove.finish();
    return std::nullopt;
}

Result<void, StoreError> StoreFile::checkpoint()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.next())
        return StoreError(StoreError::Code::saveFailed, errorText(query.lastError()));
    // The first column tells whether a reader kept the checkpoint from finishing.
    if (query.value(0).toInt() != 0)
        return StoreError(StoreError::Code::saveFailed, QStringLiteral("checkpoint incomplete"));
    return {};
}

/*
 * Reads a store's records from an SQLite file into memory at open, and later writes changed and
 * deleted rows back in single transactions. A record's visitFields is the one source of the
 * layout: ColumnLister turns the visit into columns, RowWriter binds the values and RowReader
 * takes them, all by position, so the order of the visit has to stay the same for the three.
 * Opening checks the raw header, then either creates the tables or loads them in RecordType order,
 * and ends by setting the journal mode. Writes go through Qt's driver, while loading steps
 * SQLite's statement directly.
 */
#include "StoreFile.h"

#include "BillingDocument.h"
#include "BillingSettings.h"
#include "Client.h"
#include "Expense.h"
#include "FieldVisitor.h"
#include "Job.h"
#include "PendingDeletion.h"
#include "StoreBlob.h"
#include "TextPool.h"
#include "TuneFile.h"
#include "Vehicle.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr quint32 applicationId = 0x4D52564C; // "MRVL"
// checkHeader accepts this exact number only, so raising it makes existing files fail with
// unsupportedVersion.
constexpr quint32 schemaUserVersion = 10000; // 1.0.0 as major × 10000 + minor × 100 + patch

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

// The quotes let a name that is also an SQL keyword stand as an identifier. Nothing inside is
// escaped, so a name must not contain a double quote itself.
QString quoted(const char* name)
{
    return u'"' + QString::fromLatin1(name) + u'"';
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

// Uses a field's name and static type but not its value, so an empty record is enough to visit.
// Optional and plain fields get the same type, and no column is declared NOT NULL.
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
    // No foreign key is declared, so SQLite accepts a row id that names no record; RowReader deals
    // with that case.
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
    // The query is held by reference and must outlive the writer. The position is not put back, so
    // a writer serves one row and write makes a new one for each record.
    explicit RowWriter(QSqlQuery& query) : m_query(query) { }

    void field(const char*, QString& value) override { bind(value); }
    void field(const char*, std::optional<QString>& value) override
    {
        // An absent text is bound as NULL. A null QString inside a present optional is stored as
        // an empty text, so it is still present when read back.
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
    void field(const char*, QList<DocumentLine>& value) override { bind(StoreBlob::fromLines(value)); }
    void field(const char*, PartyInfo& value) override { bind(StoreBlob::fromParty(value)); }
    void field(const char*, std::optional<PartyInfo>& value) override
    {
        bind(value ? QVariant(StoreBlob::fromParty(*value)) : QVariant());
    }
    void field(const char*, QMap<QString, qint64>& value) override { bind(StoreBlob::fromCounters(value)); }
    void link(const char*, RecordType, qint64 targetRowId, const std::function<void(Record&)>&) override
    {
        // A target without a positive row id is written as NULL, so a new parent needs its row id
        // before the records that link to it are written.
        bind(targetRowId > 0 ? QVariant(targetRowId) : QVariant());
    }

private:
    // Dates are stored as milliseconds in UTC, so one second after the epoch is 1000, and the time
    // zone is not kept. An invalid date becomes NULL, which an optional field reads back as
    // absent.
    static QVariant date(const QDateTime& value)
    {
        return value.isValid() ? QVariant(value.toMSecsSinceEpoch()) : QVariant();
    }
    void bind(const QVariant& value) { m_query.bindValue(m_index++, value); }

    QSqlQuery& m_query;
    // Starts at 1 because bindValue counts from 0 and write binds the row id there itself.
    int m_index = 1;
};

// Reads a record's columns from a row whose first column is the row id. It works on the statement of the
// database itself rather than through Qt's driver, which would wrap every cell in a variant: reading a large store
// at open is the one place where that shows.
class RowReader final : public FieldVisitor {
public:
    // The statement is not owned, and the reader sees whichever row was stepped to last. The
    // tables are the ones being filled, so links can find the records loaded so far.
    RowReader(sqlite3_stmt* statement, int table, const StoreFile::Tables& tables, TextPool& pool)
        : m_statement(statement), m_table(table), m_tables(tables), m_pool(pool)
    {
    }

    // The first column that could not be read, empty when all could.
    QString problem;

    // Has to run after each step and before the fields are visited. It puts the position back on
    // the row id and drops the text views, which point into the previous row's memory.
    void startRow()
    {
        m_column = 0;
        m_rowTexts.clear();
    }

    void field(const char*, QString& value) override { value = text(); }
    void field(const char*, std::optional<QString>& value) override
    {
        QString cell = text();
        // isNull looks at the column that text has just moved to, so the read has to come first;
        // the other optional fields follow the same order. presentText keeps an empty cell from
        // becoming a null text.
        value = isNull() ? std::nullopt : std::optional(presentText(cell));
    }
    void field(const char*, qint64& value) override { value = integer(); }
    void field(const char*, std::optional<qint64>& value) override
    {
        const qint64 cell = integer();
        value = isNull() ? std::nullopt : std::optional(cell);
    }
    void field(const char*, double& value) override
    {
        const double cell = real();
        // SQLite gives 0.0 for a NULL cell, so without the check an undefined number would come
        // back as a real zero.
        value = isNull() ? std::numeric_limits<double>::quiet_NaN() : cell;
    }
    void field(const char*, std::optional<double>& value) override
    {
        const double cell = real();
        value = isNull() ? std::nullopt : std::optional(cell);
    }
    void field(const char*, bool& value) override { value = integer() != 0; }
    void field(const char*, QDateTime& value) override
    {
        const qint64 cell = integer();
        value = isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(cell);
    }
    void field(const char*, std::optional<QDateTime>& value) override
    {
        const qint64 cell = integer();
        value = isNull() ? std::nullopt : std::optional(QDateTime::fromMSecsSinceEpoch(cell));
    }
    void field(const char* name, QList<DocumentLine>& value) override
    {
        decode(name, value, StoreBlob::toLines(blob(), m_pool));
    }
    void field(const char* name, PartyInfo& value) override { decode(name, value, StoreBlob::toParty(blob(), m_pool)); }
    void field(const char* name, std::optional<PartyInfo>& value) override
    {
        // The blob is fetched before the NULL check because fetching moves the position. NULL
        // means no party, whereas bytes that do not decode are a problem and make the load fail.
        const QByteArrayView cell = blob();
        if (isNull()) {
            value.reset();
            return;
        }
        value = StoreBlob::toParty(cell, m_pool);
        if (!value)
            problem = QString::fromLatin1(name);
    }
    void field(const char* name, QMap<QString, qint64>& value) override
    {
        decode(name, value, StoreBlob::toCounters(blob(), m_pool));
    }
    // Looks the id up in the target type's table as loaded so far. Types are loaded in ascending
    // RecordType order, so a linked type has to come before the one that links to it; otherwise
    // its table is still empty and the link reads as none. A NULL cell reads as id 0.
    void link(const char*, RecordType targetType, qint64, const std::function<void(Record&)>& attach) override
    {
        // A row id that names no record is read as no link; the next write of the record clears it.
        if (Record* target = find(m_tables[static_cast<int>(targetType)], integer()))
            attach(*target);
    }

private:
    // The table must be sorted by row id, which load's ORDER BY ensures. With the ids 1, 2 and 4,
    // id 2 is found directly at index 1. Id 4 is beyond the size of 3, so the binary search finds
    // it at index 2. Id 3 meets id 4 at index 2, and the search then gives null.
    static Record* find(const std::vector<std::shared_ptr<Record>>& table, qint64 rowId)
    {
        // Row ids are mostly dense, so the row is usually found at once.
        if (rowId > 0 && rowId <= qint64(table.size()) && table[size_t(rowId - 1)]->rowId() == rowId)
            return table[size_t(rowId - 1)].get();
        const auto found = std::lower_bound(table.begin(), table.end(), rowId,
            [](const std::shared_ptr<Record>& record, qint64 id) { return record->rowId() < id; });
        return found != table.end() && (*found)->rowId() == rowId ? found->get() : nullptr;
    }

    // Does not move the position, unlike the readers below, which step to the next column first:
    // starting from 0, the first read lands on column 1, just after the row id.
    bool isNull() const { return sqlite3_column_type(m_statement, m_column) == SQLITE_NULL; }
    qint64 integer() { return sqlite3_column_int64(m_statement, ++m_column); }
    double real() { return sqlite3_column_double(m_statement, ++m_column); }
    // The view points into SQLite's own memory and is valid only until the next step, so it has to
    // be decoded at once. An empty blob comes as a null pointer with size 0.
    QByteArrayView blob()
    {
        ++m_column;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, m_column));
        return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, m_column));
    }
    QString text()
    {
        ++m_column;
        if (isNull())
            return QString();
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, m_column));
        const std::string_view view(utf8, size_t(sqlite3_column_bytes(m_statement, m_column)));
        // A digest often comes twice in one row (a file and the copy the server holds): one string is enough.
        for (const auto& [earlier, made] : m_rowTexts) {
            if (earlier == view)
                return made;
        }
        // The first argument differs for each column of each table as long as no table reaches 100
        // columns: table 2, column 7 gives 207.
        QString made = m_pool.text(m_table * 100 + m_column, view);
        if (view.size() >= 32 && m_rowTexts.size() < 4)
            m_rowTexts.emplace_back(view, made);
        return made;
    }

    // On failure the field keeps its former value and the column's name is noted. The visit goes
    // on, and load looks at the problem once the row is complete.
    template <class V> void decode(const char* name, V& value, std::optional<V> decoded)
    {
        if (decoded)
            value = std::move(*decoded);
        else
            problem = QString::fromLatin1(name);
    }

    sqlite3_stmt* m_statement;
    int m_table;
    const StoreFile::Tables& m_tables;
    TextPool& m_pool;
    int m_column = 0;
    std::vector<std::pair<std::string_view, QString>> m_rowTexts;
};

// Reads the file as plain bytes before SQLite touches it. A wrong signature or application id
// gives notAStore, a right signature with fewer than 100 bytes gives damaged, and another version
// gives unsupportedVersion.
std::optional<StoreError> checkHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StoreError(StoreError::Code::cannotOpen, file.errorString());
    const QByteArray header = file.read(100);
    // The signature is 16 bytes including its closing zero, so the length is passed explicitly; a
    // plain C string would end before the zero.
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return StoreError(StoreError::Code::notAStore);
    if (header.size() < 100)
        return StoreError(StoreError::Code::damaged);
    // SQLite keeps its header numbers big-endian, the application id at byte 68 and the user
    // version at byte 60. The id is compared first, since another program's version number says
    // nothing about a store.
    if (qFromBigEndian<quint32>(header.constData() + 68) != applicationId)
        return StoreError(StoreError::Code::notAStore);
    if (qFromBigEndian<quint32>(header.constData() + 60) != schemaUserVersion)
        return StoreError(StoreError::Code::unsupportedVersion);
    return std::nullopt;
}

// Connection names are shared by the whole process, and adding a connection under a name in use
// replaces the earlier one. The atomic counter keeps names distinct across threads too.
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
    // Only fresh paths get here, so a file that existed was empty before, and cutting it to 0
    // bytes restores it.
    if (existed)
        QFile::resize(path, 0);
    else
        QFile::remove(path);
}

} // namespace

// Uses the StoredRow constructors. TuneFile's sets nothing, for example, where its other
// constructor makes a uuid and takes the current time; the values of a row then come through
// visitFields.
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
    // Built once on first use, which is thread-safe for a local static, and shared by load and
    // write. The id is left out, as both put it in front themselves.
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
    // The temporary connection object is gone at the end of this statement, as removeDatabase
    // requires: no QSqlDatabase or query on the connection may still be alive.
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase StoreFile::database() const
{
    // The false keeps Qt from opening a closed connection by itself, which would otherwise try the
    // file again in the destructor after a failed open.
    return QSqlDatabase::database(m_connectionName, false);
}

// The tables should be empty when passed in, since load appends to them; a failed create or load
// empties them. A path that exists but is no regular file, such as a folder, is refused before
// SQLite sees it.
StoreResult<std::unique_ptr<StoreFile>> StoreFile::open(const QString& path, Tables& tables)
{
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed && !info.isFile())
        return StoreError(StoreError::Code::cannotOpen);
    // An empty file holds nothing yet; SQLite makes a new database in it.
    const bool fresh = !existed || (info.size() == 0 && !QFileInfo::exists(path + QStringLiteral("-wal")));
    // An empty file with a -wal file beside it does not count as fresh: it fails the signature
    // check as notAStore, and neither file is changed.
    if (!fresh) {
        if (auto problem = checkHeader(path))
            return *problem;
    }

    auto file = std::unique_ptr<StoreFile>(new StoreFile(nextConnectionName(), path));
    if (!file->database().open()) {
        // The error text is copied before reset removes the connection it comes from. The reset in
        // turn comes before discardCreated, so that the files are closed when they are removed.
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
    const QVariant driverHandle = db.driver()->handle();
    // The handle comes in a variant, and its type name is checked before the cast, since a handle
    // of another type would be read as the wrong pointer.
    if (qstrcmp(driverHandle.typeName(), "sqlite3*") != 0)
        return StoreError(StoreError::Code::cannotOpen);
    sqlite3* handle = *static_cast<sqlite3* const*>(driverHandle.constData());
    const auto failure
        = [handle] { return StoreError(StoreError::Code::damaged, QString::fromUtf8(sqlite3_errmsg(handle))); };

    TextPool pool;
    for (int i = 0; i < recordTypeCount; ++i) {
        const auto type = RecordType(i);
        // The column list comes from the same visit that RowReader answers, so column n of a row
        // is the nth visited field. Sorting by id is what RowReader's search relies on.
        const QByteArray statement = QStringLiteral("SELECT \"id\", %1 FROM %2 ORDER BY \"id\"")
                                         .arg(columnNames(type).join(QStringLiteral(", ")), quoted(tableName(type)))
                                         .toUtf8();
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(handle, statement.constData(), int(statement.size()), &rows, nullptr) != SQLITE_OK)
            return failure();
        // Finalises the statement on each way out of the iteration, so none is still reading when
        // useJournal runs after the loop.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalizer(rows, sqlite3_finalize);
        auto& table = tables[i];
        RowReader reader(rows, i, tables, pool);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
            auto record = makeRow(type);
            record->m_rowId = sqlite3_column_int64(rows, 0);
            record->m_stored = true;
            reader.startRow();
            record->visitFields(reader);
            if (!reader.problem.isEmpty()) {
                return StoreError(StoreError::Code::damaged,
                    QStringLiteral("%1 %2, %3")
                        .arg(QLatin1String(tableName(type)))
                        .arg(record->m_rowId)
                        .arg(reader.problem));
            }
            table.push_back(std::move(record));
        }
        // The loop also ends on an error. Only SQLITE_DONE means that the rows were read to the
        // end, so another result must not pass for a shorter table.
        if (step != SQLITE_DONE)
            return failure();
    }
    QSqlQuery query(db);
    return useJournal(query);
}

// WAL lets a save append what changed instead of rewriting pages in place; every commit reaches the disk.
std::optional<StoreError> StoreFile::useJournal(QSqlQuery& query)
{
    query.setForwardOnly(true);
    // WAL mode is remembered in the file, but the synchronous setting belongs to the connection
    // and has to be made again at each open.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        || !query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return StoreError(StoreError::Code::cannotOpen, errorText(query.lastError()));
    query.finish();
    return std::nullopt;
}

// Deletions run before the writes, so a row id in both lists ends up written. Row ids must be set
// beforehand, and the records' stored marks are left as they are.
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

    // One statement per type, prepared when the type first comes up and then reused with new
    // values.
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
            // One placeholder more than there are columns, for the id: 12 columns give 13.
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

    // Resets the statements so that none is still active at the commit; a type without rows has no
    // statement.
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

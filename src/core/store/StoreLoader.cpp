#include "StoreLoader.h"

#include "FieldVisitor.h"
#include "RecordArena.h"
#include "StoreBlob.h"
#include "TextPool.h"
#include "platform/FreedMemory.h"

#include <QtConcurrent>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

// The rows of one table whose ids lie between first and last.
struct StoreLoader::Slice {
    int table;
    qint64 first;
    qint64 last;
};

struct StoreLoader::SliceContent {
    std::vector<std::shared_ptr<TableRow>> records;
    std::vector<qint64> linkIds; // the link columns of each record in turn
    std::optional<StoreError> error;
};

namespace {

constexpr qint64 rowsPerSlice = 8000;
constexpr qint64 slicesPerTable = 64;

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

// Row ids run from 1 up, one more for each insertion, so no store of Mervalon comes near this bound; beyond it
// the next id of a table could overflow.
constexpr qint64 largestRowId = qint64(1) << 62;

// What the last call on the connection failed of: a lock of another program, else a file that cannot be read.
StoreError damaged(sqlite3* connection)
{
    const int code = sqlite3_errcode(connection) & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return StoreError(StoreError::Code::inUse);
    return StoreError(StoreError::Code::damaged, QString::fromUtf8(sqlite3_errmsg(connection)));
}

QString selectRows(const StoreSchema& schema, int table)
{
    return QStringLiteral("SELECT \"id\", %1 FROM %2 WHERE \"id\" BETWEEN ?1 AND ?2 ORDER BY \"id\"")
        .arg(schema.columnList(table), schema.tableName(table));
}

// A reading thread fills its own malloc arena with hundreds of thousands of small texts. glibc grows such an arena
// one page at a time, with a call that locks the whole address space, so the other threads' page faults queue
// behind every growth and the load gets slower with every core added. Growing the arena once, by blocks just
// under the size malloc would map apart, then handing it back leaves its pages mapped for what follows: later
// growth only touches memory. Done once per thread; harmless with any other allocator.
void widenArena()
{
    thread_local bool widened = false;
    if (widened)
        return;
    widened = true;
    constexpr size_t block = 120 * 1024;
    constexpr size_t reach = 48 * 1024 * 1024;
    std::vector<void*> blocks;
    blocks.reserve(reach / block);
    for (size_t taken = 0; taken < reach; taken += block) {
        void* memory = std::malloc(block);
        if (!memory)
            break;
        blocks.push_back(memory);
    }
    // Lowest first: the blocks merge as they go, and only the last one meets the top and gives the pages back.
    for (void* memory : blocks)
        std::free(memory);
}

// The arena a slice makes its records in, given back for the next slice when the slice is read.
struct ArenaLoan {
    RecordArenas& arenas;
    RecordArena* arena = arenas.borrow();
    ~ArenaLoan() { arenas.giveBack(arena); }
};

Statement prepare(sqlite3* connection, const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, utf8.constData(), int(utf8.size()), &statement, nullptr);
    return Statement(statement, sqlite3_finalize);
}

// Reads a record's columns from a row whose first column is the row id; link columns are only noted.
class RowReader final : public FieldVisitor {
public:
    RowReader(sqlite3_stmt* statement, int table, TextPool& pool, std::vector<qint64>& linkIds)
        : m_statement(statement), m_table(table), m_pool(pool), m_linkIds(linkIds)
    {
    }

    // The first column that could not be read, empty when all could.
    QString problem;

    void startRow()
    {
        m_column = 0;
        m_rowTexts.clear();
    }

    void field(const char*, QString& value) override { value = text(); }
    void field(const char*, DigestText& value) override
    {
        ++m_column;
        if (isNull()) {
            value = DigestText();
            return;
        }
        value = DigestText::fromUtf8(cellText(m_column));
    }
    void field(const char*, StoredUuid& value) override
    {
        if (!isNull(m_column + 1)) {
            if (auto uuid = StoredUuid::fromUtf8(cellText(m_column + 1))) {
                ++m_column;
                value = std::move(*uuid);
                return;
            }
        }
        value = StoredUuid(text());
    }
    // Made from the cell's bytes, without a QString on the way, for a text that fits in its record. A longer one
    // goes through the pool, which holds a text repeated in many rows once.
    void field(const char*, ShortText& value) override
    {
        if (!isNull(m_column + 1) && cellText(m_column + 1).size() > ShortText::inlineBytes) {
            value = ShortText(text());
            return;
        }
        ++m_column;
        value = isNull() ? ShortText() : ShortText::fromUtf8(cellText(m_column));
    }
    void field(const char*, std::optional<QString>& value) override
    {
        const QString cell = text();
        value = isNull() ? std::nullopt : std::optional(StoreSchema::presentText(cell));
    }
    void field(const char*, qint64& value) override { value = integer(); }
    void field(const char*, std::optional<qint64>& value) override
    {
        const qint64 cell = integer();
        value = isNull() ? std::nullopt : std::optional(cell);
    }
    // SQLite keeps no NaN: it was written as NULL.
    void field(const char*, double& value) override
    {
        const double cell = real();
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
        value = isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(cell, Qt::UTC);
    }
    void field(const char*, std::optional<QDateTime>& value) override
    {
        const qint64 cell = integer();
        value = isNull() ? std::nullopt : std::optional(QDateTime::fromMSecsSinceEpoch(cell, Qt::UTC));
    }
    void field(const char* name, QMap<QString, qint64>& value) override
    {
        decode(name, value, StoreBlob::toCounters(blob(), m_pool));
    }
    void field(const char* name, const BlobField& value) override
    {
        const QByteArrayView cell = blob();
        if (!value.read(cell, isNull(), m_pool))
            problem = QString::fromLatin1(name);
    }
    void link(const char*, int, qint64, const std::function<void(TableRow&)>&) override
    {
        m_linkIds.push_back(integer());
    }

private:
    bool isNull() const { return isNull(m_column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    std::string_view cellText(int column) const
    {
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return std::string_view(utf8, size_t(sqlite3_column_bytes(m_statement, column)));
    }
    qint64 integer() { return sqlite3_column_int64(m_statement, ++m_column); }
    double real() { return sqlite3_column_double(m_statement, ++m_column); }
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
        const std::string_view view = cellText(m_column);
        // A digest often comes twice in one row (a file and the copy the server holds): one string is enough.
        for (const auto& [earlier, made] : m_rowTexts) {
            if (earlier == view)
                return made;
        }
        QString made = m_pool.text(m_table * 100 + m_column, view);
        if (view.size() >= 32 && m_rowTexts.size() < 4)
            m_rowTexts.emplace_back(view, made);
        return made;
    }

    template <class V> void decode(const char* name, V& value, std::optional<V> decoded)
    {
        if (decoded)
            value = std::move(*decoded);
        else
            problem = QString::fromLatin1(name);
    }

    sqlite3_stmt* m_statement;
    int m_table;
    TextPool& m_pool;
    std::vector<qint64>& m_linkIds;
    int m_column = 0;
    std::vector<std::pair<std::string_view, QString>> m_rowTexts;
};

// Makes the links noted while reading, once every table is there.
class LinkAttacher final : public FieldVisitor {
public:
    LinkAttacher(const StoreSchema::Tables& tables, const std::vector<qint64>& linkIds)
        : m_tables(tables), m_linkIds(linkIds)
    {
    }

    bool takesValues() const override { return false; }
    void field(const char*, QString&) override { }
    void field(const char*, DigestText&) override { }
    void field(const char*, StoredUuid&) override { }
    void field(const char*, ShortText&) override { }
    void field(const char*, std::optional<QString>&) override { }
    void field(const char*, qint64&) override { }
    void field(const char*, std::optional<qint64>&) override { }
    void field(const char*, double&) override { }
    void field(const char*, std::optional<double>&) override { }
    void field(const char*, bool&) override { }
    void field(const char*, QDateTime&) override { }
    void field(const char*, std::optional<QDateTime>&) override { }
    void field(const char*, QMap<QString, qint64>&) override { }
    void field(const char*, const BlobField&) override { }
    void link(const char*, int targetTable, qint64, const std::function<void(TableRow&)>& attach) override
    {
        // A row id that names no row is read as no link; the next write of the row clears it.
        if (TableRow* target = find(m_tables[size_t(targetTable)], m_linkIds.at(m_next++)))
            attach(*target);
    }

private:
    static TableRow* find(const std::vector<std::shared_ptr<TableRow>>& table, qint64 rowId)
    {
        // Row ids are mostly dense, so the row is usually found at once.
        if (rowId > 0 && rowId <= qint64(table.size()) && table[size_t(rowId - 1)]->rowId() == rowId)
            return table[size_t(rowId - 1)].get();
        const auto found = std::lower_bound(table.begin(), table.end(), rowId,
            [](const std::shared_ptr<TableRow>& record, qint64 id) { return record->rowId() < id; });
        return found != table.end() && (*found)->rowId() == rowId ? found->get() : nullptr;
    }

    const StoreSchema::Tables& m_tables;
    const std::vector<qint64>& m_linkIds;
    size_t m_next = 0;
};

} // namespace

// Cuts each table into slices of about rowsPerSlice row ids, in table and row id order. The bounds come from the
// table's index alone: counting the rows would read the whole file once more before the slices start.
std::optional<StoreError> StoreLoader::plan(sqlite3* connection, const StoreSchema& schema, std::vector<Slice>& slices)
{
    for (int table = 0; table < schema.tableCount(); ++table) {
        // Every column must be there, even in an empty table, or the first save of its records would fail.
        if (!prepare(connection, selectRows(schema, table)))
            return damaged(connection);
        // Each bound in a query of its own: SQLite reads min() and max() asked together by scanning the table.
        const Statement bounds = prepare(connection,
            QStringLiteral("SELECT (SELECT min(\"id\") FROM %1), (SELECT max(\"id\") FROM %1)")
                .arg(schema.tableName(table)));
        if (!bounds || sqlite3_step(bounds.get()) != SQLITE_ROW)
            return damaged(connection);
        if (sqlite3_column_type(bounds.get(), 0) == SQLITE_NULL)
            continue;
        const qint64 first = sqlite3_column_int64(bounds.get(), 0);
        const qint64 last = sqlite3_column_int64(bounds.get(), 1);
        // A table whose first id lies past its last is read from a broken index.
        if (first < 1 || last > largestRowId || first > last) {
            return StoreError(StoreError::Code::damaged,
                QStringLiteral("%1 %2").arg(schema.tableName(table)).arg(first < 1 ? first : last));
        }
        // Ids left sparse by deletions make thinner slices, and a table never has more than slicesPerTable.
        const qint64 parts = std::min((last - first) / rowsPerSlice + 1, slicesPerTable);
        const qint64 width = (last - first) / parts + 1;
        for (qint64 start = first;; start += width) {
            const qint64 end = last - start < width ? last : start + width - 1;
            slices.push_back({table, start, end});
            if (end == last)
                break;
        }
    }
    return std::nullopt;
}

// Runs on a worker: nothing may leave it but a result. Whatever a broken file makes the reading throw (an
// allocation it cannot make, a count it cannot hold) is a damaged store.
StoreLoader::SliceContent StoreLoader::readSlice(
    const QByteArray& path, const StoreSchema& schema, Slice slice, RecordArenas& arenas)
{
    try {
        return readRows(path, schema, slice, arenas);
    } catch (const std::exception& error) {
        SliceContent content;
        content.error = StoreError(StoreError::Code::damaged,
            QStringLiteral("%1 %2, %3")
                .arg(schema.tableName(slice.table))
                .arg(slice.first)
                .arg(QString::fromUtf8(error.what())));
        return content;
    }
}

StoreLoader::SliceContent StoreLoader::readRows(
    const QByteArray& path, const StoreSchema& schema, Slice slice, RecordArenas& arenas)
{
    widenArena();
    SliceContent content;
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(path.constData(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const Connection connection(opened, sqlite3_close_v2);
    if (status != SQLITE_OK) {
        content.error = StoreError(StoreError::Code::cannotOpen, QString::fromUtf8(sqlite3_errstr(status)));
        return content;
    }
    sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Each page is read once, in order: a page cache would only be memory to fill.
    sqlite3_exec(connection.get(), "PRAGMA cache_size = 16", nullptr, nullptr, nullptr);
    const Statement rows = prepare(connection.get(), selectRows(schema, slice.table));
    if (!rows) {
        content.error = damaged(connection.get());
        return content;
    }
    sqlite3_bind_int64(rows.get(), 1, slice.first);
    sqlite3_bind_int64(rows.get(), 2, slice.last);

    // Ids may be sparse: room for the ids the slice spans, never more than a slice of dense ids holds.
    content.records.reserve(size_t(std::clamp<qint64>(slice.last - slice.first + 1, 0, rowsPerSlice)));
    TextPool pool;
    RowReader reader(rows.get(), slice.table, pool, content.linkIds);
    const ArenaLoan arena{arenas};
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        auto record = schema.makeRow(slice.table, arena.arena);
        record->m_rowId = sqlite3_column_int64(rows.get(), 0);
        record->m_stored = true;
        reader.startRow();
        record->visitFields(reader);
        if (!reader.problem.isEmpty()) {
            content.error = StoreError(StoreError::Code::damaged,
                QStringLiteral("%1 %2, %3")
                    .arg(schema.tableName(slice.table))
                    .arg(record->m_rowId)
                    .arg(reader.problem));
            return content;
        }
        content.records.push_back(std::move(record));
    }
    if (step != SQLITE_DONE)
        content.error = damaged(connection.get());
    return content;
}

std::optional<StoreError> StoreLoader::load(sqlite3* handle, const StoreSchema& schema, StoreSchema::Tables& tables)
{
    // A name in double quotes that names no column must be an error, not a text that reads as every cell.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    std::vector<Slice> slices;
    if (auto problem = plan(handle, schema, slices))
        return problem;

    // The arenas outlive the workers, which may still hold one while the load returns.
    RecordArenas arenas;
    // A pool of its own, so that the open never waits behind long work of the shared pool.
    QThreadPool workers;
    const QByteArray path(sqlite3_db_filename(handle, "main"));
    QList<QFuture<SliceContent>> reading;
    for (const Slice& slice : slices)
        reading.append(QtConcurrent::run(&workers, readSlice, path, std::cref(schema), slice, std::ref(arenas)));
    std::vector<SliceContent> contents;
    std::vector<size_t> counts(size_t(schema.tableCount()));
    for (size_t i = 0; i < slices.size(); ++i) {
        contents.push_back(reading[qsizetype(i)].takeResult());
        counts[size_t(slices[i].table)] += contents.back().records.size();
    }
    for (size_t i = 0; i < counts.size(); ++i)
        tables[i].reserve(counts[i]);

    std::vector<size_t> starts; // where each slice begins in its table
    for (size_t i = 0; i < slices.size(); ++i) {
        if (contents[i].error)
            return contents[i].error;
        auto& table = tables[size_t(slices[i].table)];
        starts.push_back(table.size());
        table.insert(table.end(), std::make_move_iterator(contents[i].records.begin()),
            std::make_move_iterator(contents[i].records.end()));
    }
    for (size_t i = 0; i < slices.size(); ++i) {
        const auto& table = tables[size_t(slices[i].table)];
        const size_t end
            = i + 1 < slices.size() && slices[i + 1].table == slices[i].table ? starts[i + 1] : table.size();
        LinkAttacher attacher(tables, contents[i].linkIds);
        for (size_t k = starts[i]; k < end; ++k)
            table[k]->visitFields(attacher);
    }
    // What the reading made beside the records (the pools of texts, the rows' link ids) lies freed in the heaps of the
    // worker threads, where the program's own thread never allocates: those pages go back to the system.
    contents.clear();
    FreedMemory::giveBack();
    return std::nullopt;
}

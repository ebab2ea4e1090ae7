#pragma once

#include "StoreError.h"
#include "StoreMemory.h"
#include "StoreSchema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
struct sqlite3;

// The SQLite file of a store (its tables are in StoreSchema), on a connection of its own so that several stores
// can be open at once. The file carries its own application id and the schema version (1.0.0 as 10000 in
// user_version), so that a file of another program or version is recognised before anything is written to it.
// Beside the schema's tables, one table holds the owner's memory (StoreMemory); a file made before it had one gets it
// when it opens.
class StoreFile {
public:
    using Tables = StoreSchema::Tables;

    // Opens or creates the file of the schema's tables and reads every row into tables, and the memory into memory.
    // The schema outlives the file.
    static Result<std::unique_ptr<StoreFile>, StoreError> open(
        const QString& path, const StoreSchema& schema, Tables& tables, StoreMemory& memory);
    ~StoreFile();

    // Deletes and writes the given rows, and the changes of the memory, in one transaction; on failure nothing of it
    // stays in the file. A deletion names the table and the row id.
    Result<void, StoreError> write(const std::vector<std::pair<int, qint64>>& deletions,
        const std::vector<TableRow*>& rows, const std::vector<StoreMemory::Change>& memory = {});

    // Copies the journal's pages into the file and empties the journal.
    Result<void, StoreError> checkpoint();

private:
    StoreFile(QString connectionName, const QString& path, const StoreSchema& schema);

    QSqlDatabase database() const;
    std::optional<StoreError> create();
    std::optional<StoreError> load(Tables& tables, StoreMemory& memory);
    static std::optional<StoreError> loadMemory(sqlite3* handle, StoreMemory& memory);
    static std::optional<StoreError> prepareMemoryTable(sqlite3* handle);
    static std::optional<StoreError> checkMemoryTable(sqlite3* handle);
    std::optional<StoreError> writeMemory(const std::vector<StoreMemory::Change>& changes);
    static std::optional<StoreError> checkWritable(sqlite3* handle);
    std::optional<StoreError> useJournal(QSqlQuery& query);

    QString m_connectionName;
    const StoreSchema& m_schema;
};

#pragma once

#include "StoreError.h"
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
class StoreFile {
public:
    using Tables = StoreSchema::Tables;

    // Opens or creates the file of the schema's tables and reads every row into tables. The schema outlives the
    // file.
    static Result<std::unique_ptr<StoreFile>, StoreError> open(
        const QString& path, const StoreSchema& schema, Tables& tables);
    ~StoreFile();

    // Deletes and writes the given rows in one transaction; on failure nothing of it stays in the file.
    // A deletion names the table and the row id.
    Result<void, StoreError> write(
        const std::vector<std::pair<int, qint64>>& deletions, const std::vector<TableRow*>& rows);

    // Copies the journal's pages into the file and empties the journal.
    Result<void, StoreError> checkpoint();

private:
    StoreFile(QString connectionName, const QString& path, const StoreSchema& schema);

    QSqlDatabase database() const;
    std::optional<StoreError> create();
    std::optional<StoreError> load(Tables& tables);
    static std::optional<StoreError> checkWritable(sqlite3* handle);
    std::optional<StoreError> useJournal(QSqlQuery& query);

    QString m_connectionName;
    const StoreSchema& m_schema;
};

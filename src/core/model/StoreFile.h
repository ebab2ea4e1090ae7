#pragma once

#include "Record.h"
#include "StoreError.h"
#include "StoreSchema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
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

    // Opens or creates the file and reads every record into tables.
    static Result<std::unique_ptr<StoreFile>, StoreError> open(const QString& path, Tables& tables);
    ~StoreFile();

    // Deletes and writes the given rows in one transaction; on failure nothing of it stays in the file.
    Result<void, StoreError> write(
        const std::vector<std::pair<RecordType, qint64>>& deletions, const std::vector<Record*>& rows);

    // Copies the journal's pages into the file and empties the journal.
    Result<void, StoreError> checkpoint();

private:
    StoreFile(QString connectionName, const QString& path);

    QSqlDatabase database() const;
    std::optional<StoreError> create();
    std::optional<StoreError> load(Tables& tables);
    static std::optional<StoreError> checkWritable(sqlite3* handle);
    std::optional<StoreError> useJournal(QSqlQuery& query);

    QString m_connectionName;
};

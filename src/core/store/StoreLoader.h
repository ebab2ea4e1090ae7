#pragma once

#include "StoreError.h"
#include "StoreSchema.h"

#include <QByteArray>

#include <optional>
#include <vector>

class RecordArenas;
struct sqlite3;

// Reads every record of a store when it opens.
//
// This is the one place where the size of a library shows, so it works on SQLite itself rather than through Qt's
// driver (which would wrap every cell in a variant), and in parallel: the tables are cut into slices of rows that
// worker threads read on read-only connections of their own, each slice into records of its own, made in a record
// arena of the thread's. The links between records are then made on the calling thread, children in the order of
// their row ids.
class StoreLoader {
public:
    // handle is the open connection of the store.
    static std::optional<StoreError> load(sqlite3* handle, const StoreSchema& schema, StoreSchema::Tables& tables);

private:
    struct Slice;
    struct SliceContent;

    // Cuts each table into slices of a bounded number of rows, in table and row id order.
    static std::optional<StoreError> plan(sqlite3* connection, const StoreSchema& schema, std::vector<Slice>& slices);
    static SliceContent readSlice(const QByteArray& path, const StoreSchema& schema, Slice slice, RecordArenas& arenas);
    static SliceContent readRows(const QByteArray& path, const StoreSchema& schema, Slice slice, RecordArenas& arenas);
};

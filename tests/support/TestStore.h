#pragma once

#include "model/ModelContext.h"

#include <QString>

#include <memory>
#include <optional>

namespace TestStore {

// The store of a folder with the automatic save off, so that a test decides when it saves; nullptr (with the
// reason in the test log) when it cannot be opened.
std::unique_ptr<ModelContext> open(const QString& folder, std::optional<LibraryID> identity = std::nullopt);

// What the sqlite3 program prints for a statement run on the file, errors included, trimmed.
QString sqlite(const QString& path, const QString& statement);
// Its answer to "PRAGMA integrity_check": "ok" for a sound database.
QString integrity(const QString& path);

} // namespace TestStore

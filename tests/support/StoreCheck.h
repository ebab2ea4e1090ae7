#pragma once

#include <QString>

namespace StoreCheck {

// What the sqlite3 program answers to "PRAGMA integrity_check" on the file: "ok" for a sound database.
QString integrity(const QString& path);

} // namespace StoreCheck

/*
 * Checks a database file with the separate sqlite3 program, outside the process under test.
 */
#include "StoreCheck.h"

#include <QProcess>

namespace StoreCheck {

QString integrity(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA integrity_check")});
    if (!process.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not answer: ") + process.errorString();
    // Errors are joined to the answer so that they show up in a failed comparison, and trimming
    // drops the newline after "ok".
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

} // namespace StoreCheck

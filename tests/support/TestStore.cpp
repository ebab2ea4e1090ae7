/*
 * Opens stores for tests and questions database files through the separate sqlite3 program, so
 * that such a check does not rest on ModelContext itself.
 */
#include "TestStore.h"

#include <QDebug>
#include <QProcess>

namespace TestStore {

std::unique_ptr<ModelContext> open(const QString& folder, std::optional<LibraryID> identity)
{
    auto opened = ModelContext::open(folder, identity);
    if (!opened) {
        qWarning() << opened.error().message();
        return nullptr;
    }
    auto context = std::move(opened).value();
    context->setAutosaveDelay(std::chrono::milliseconds(0));
    return context;
}

QString sqlite(const QString& path, const QString& statement)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {path, statement});
    // Also false when the program could not be started, so a missing sqlite3 gives this message
    // instead of an empty answer.
    if (!process.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not answer: ") + process.errorString();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

QString integrity(const QString& path)
{
    return sqlite(path, QStringLiteral("PRAGMA integrity_check"));
}

} // namespace TestStore

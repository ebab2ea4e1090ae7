/*
 * Runs the file store's backup and turns its outcome into an optional message, nothing meaning no
 * error.
 */
#include "LibraryBackup.h"

#include "library/FileStore.h"
#include "model/ModelContext.h"

namespace LibraryBackup {

QCoro::Task<std::optional<QString>> run(
    Panels& panels, Workspace& workspace, const Clock& clock, ModelContext* context, QString libraryFolder)
{
    // With a null context the step stays an empty function, so no store is dereferenced.
    FileStore::PrepareBackup prepare = context ? FileStore::prepareBackup(*context) : FileStore::PrepareBackup();
    const auto made = co_await FileStore::backup(panels, workspace, clock, std::move(prepare), libraryFolder);
    if (!made)
        co_return made.error().message();
    co_return std::nullopt;
}

} // namespace LibraryBackup

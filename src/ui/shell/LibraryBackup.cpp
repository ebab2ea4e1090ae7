#include "LibraryBackup.h"

#include "library/FileStore.h"
#include "model/ModelContext.h"

#include <QPointer>

namespace LibraryBackup {

QCoro::Task<std::optional<QString>> run(
    Panels& panels, Workspace& workspace, const Clock& clock, ModelContext* context, QString libraryFolder)
{
    FileStore::PrepareBackup prepare;
    if (context) {
        QPointer<ModelContext> store(context);
        prepare = [store]() -> std::optional<QString> {
            // A store closed meanwhile has written its changes when it closed.
            if (!store)
                return std::nullopt;
            const auto saved = store->saveAndCheckpoint();
            return saved ? std::nullopt : std::optional<QString>(saved.error().message());
        };
    }
    const auto made = co_await FileStore::backup(panels, workspace, clock, std::move(prepare), libraryFolder);
    if (!made)
        co_return made.error().message();
    co_return std::nullopt;
}

} // namespace LibraryBackup

#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

class ModelContext;
class QWidget;

// The full backup as the window runs it: a folder panel, then the copy of the active library folder, revealed in
// the file manager. The store's pending changes are saved and checkpointed first, so that the copy holds
// everything the user sees.
namespace LibraryBackup {

inline const QString panelObjectName = QStringLiteral("backupPanel");

// Gives the message to show when the backup failed; nothing when it succeeded or the panel was cancelled. Without
// a store (none open) nothing needs saving. The window and the store may go while the panel is open: the backup
// then stops.
QCoro::Task<std::optional<QString>> run(
    QWidget* window, ModelContext* context, std::function<void(const QUrl&)> reveal);

} // namespace LibraryBackup

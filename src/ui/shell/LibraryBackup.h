#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

class Clock;
class ModelContext;
class Panels;
class Workspace;

// The full backup as the window runs it, from the menu or the sidebar: a folder panel, then the copy of a library
// folder, shown in the file manager. The store's pending changes are saved and checkpointed first, so that the copy
// holds everything the user sees.
namespace LibraryBackup {

// Gives the message to show when the backup of libraryFolder failed; nothing when it succeeded or the panel was
// cancelled. context is the store open on that folder: without one (none open) nothing needs saving; a store that
// closes while the panel is open wrote its changes as it closed.
QCoro::Task<std::optional<QString>> run(
    Panels& panels, Workspace& workspace, const Clock& clock, ModelContext* context, QString libraryFolder);

} // namespace LibraryBackup

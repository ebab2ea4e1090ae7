#pragma once

#include <QCoroTask>

class AppUpdater;
class QWidget;

// The user's own check for a newer version, from the menu or the update button: runs the check, then asks in a
// window-modal box whether to open the download page of the version found.
namespace UpdateOffer {

QCoro::Task<void> run(AppUpdater& updater, QWidget* window);

} // namespace UpdateOffer

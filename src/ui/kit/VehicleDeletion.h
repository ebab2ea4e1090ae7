#pragma once

#include <functional>

class QMessageBox;
class QWidget;

// The question asked before a vehicle goes with its jobs and files, from its own pane or from its owner's record.
// "Annuler" is the default; `confirmed` runs only when the user chose "Supprimer".
namespace VehicleDeletion {

QMessageBox* ask(QWidget* parent, std::function<void()> confirmed);

} // namespace VehicleDeletion

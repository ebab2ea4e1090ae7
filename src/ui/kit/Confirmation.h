#pragma once

#include <QMessageBox>

class QPushButton;

// The question asked before an action the user may regret (a deletion, a refusal, a new link): window-modal,
// deleted once closed, its texts plain. Before a destructive action "Annuler" is the default button, so that Return
// cancels and only a deliberate click on the action deletes.
namespace Confirmation {

// The dialog, not open yet, its title also the question it shows above the message.
QMessageBox* dialog(QWidget* parent, const QString& title, const QString& message);

// Adds the action's button and "Annuler", which Escape presses; gives the action's button. Return presses
// "Annuler" for a destructive action and the action otherwise.
QPushButton* addChoices(
    QMessageBox* dialog, const QString& action, QMessageBox::ButtonRole role = QMessageBox::DestructiveRole);

} // namespace Confirmation

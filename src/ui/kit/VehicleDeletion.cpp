/*
 * Opens the deletion question and returns at once; the answer comes later through the dialog's
 * finished signal.
 */
#include "VehicleDeletion.h"

#include "kit/Confirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace VehicleDeletion {

QMessageBox* ask(QWidget* parent, std::function<void()> confirmed)
{
    QMessageBox* dialog = Confirmation::dialog(parent, QStringLiteral("Supprimer ce véhicule ?"),
        QStringLiteral("Les interventions et les fichiers de ce véhicule seront supprimés."));
    dialog->setObjectName(QStringLiteral("vehicleDeletionDialog"));
    QPushButton* confirm = Confirmation::addChoices(dialog, QStringLiteral("Supprimer"));
    confirm->setObjectName(QStringLiteral("confirmVehicleDeletion"));
    // The parent is the context object: if it is destroyed first, `confirmed` does not run.
    // Comparing the clicked button makes every other way of closing count as a refusal.
    QObject::connect(dialog, &QDialog::finished, parent, [dialog, confirm, confirmed = std::move(confirmed)] {
        if (dialog->clickedButton() == confirm)
            confirmed();
    });
    dialog->open();
    return dialog;
}

} // namespace VehicleDeletion

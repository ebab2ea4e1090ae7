/*
 * Builds a warning box in two steps: dialog() prepares it, then addChoices() adds its buttons and
 * sets what Escape and Return press. The caller opens it.
 */
#include "Confirmation.h"

#include <QPushButton>

namespace Confirmation {

QMessageBox* dialog(QWidget* parent, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    // Markup characters in a title or message are shown as typed.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    // The box deletes itself on closing, so no pointer to it may be used later.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

QPushButton* addChoices(QMessageBox* dialog, const QString& action, QMessageBox::ButtonRole role)
{
    QPushButton* confirm = dialog->addButton(action, role);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    dialog->setEscapeButton(cancel);
    dialog->setDefaultButton(role == QMessageBox::DestructiveRole ? cancel : confirm);
    return confirm;
}

} // namespace Confirmation

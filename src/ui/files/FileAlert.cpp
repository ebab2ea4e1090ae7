#include "FileAlert.h"

#include <QMessageBox>

namespace FileAlert {

void show(QPointer<QMessageBox>& alert, QWidget* parent, const QString& message)
{
    if (alert) {
        alert->setText(message);
        return;
    }
    // The alert belongs to the window: the view that failed may be built again while it shows (a drop that added
    // some files before failing changes the card around it).
    alert = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Erreur fichier"), message, QMessageBox::Ok, parent->window());
    alert->setObjectName(QStringLiteral("fileErrorAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

} // namespace FileAlert

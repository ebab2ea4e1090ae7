#include "FileAlert.h"

#include <QMessageBox>

namespace FileAlert {

void show(QPointer<QMessageBox>& alert, QWidget* parent, const QString& message)
{
    if (alert) {
        alert->setText(message);
        return;
    }
    alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Erreur fichier"), message, QMessageBox::Ok, parent);
    alert->setObjectName(QStringLiteral("fileErrorAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

} // namespace FileAlert

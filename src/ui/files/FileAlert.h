#pragma once

#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// The alert "Erreur fichier" of the file views, over the parent's window: one "OK" button, the message as plain
// text. A second failure while it shows replaces its message.
namespace FileAlert {

void show(QPointer<QMessageBox>& alert, QWidget* parent, const QString& message);

} // namespace FileAlert

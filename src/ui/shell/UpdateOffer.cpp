/*
 * Gives the updater a coroutine that asks the user, so a box appears only if the updater calls it
 * with a version; the answer goes back as a bool.
 */
#include "UpdateOffer.h"

#include "environment/DialogResult.h"

#include "account/AppUpdater.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace UpdateOffer {

QCoro::Task<void> run(AppUpdater& updater, QWidget* window)
{
    // The window can be destroyed while the check is awaited, so it is held weakly and looked at
    // again when the offer is made; without it the answer is no.
    QPointer<QWidget> owner(window);
    const auto offer = [owner](UpdateCheck::Available available) -> QCoro::Task<bool> {
        if (!owner)
            co_return false;
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Mise à jour disponible"),
            QStringLiteral("MERVALON %1 est disponible.").arg(available.version), QMessageBox::NoButton, owner);
        // The version comes from the download site: shown as written, never as rich text.
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::WindowModal);
        box->setInformativeText(QStringLiteral("Ouvrir la page de téléchargement ?"));
        QPushButton* open = box->addButton(QStringLiteral("Ouvrir"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Plus tard"), QMessageBox::RejectRole);
        box->setDefaultButton(open);
        box->open();
        if (!co_await DialogResult(box))
            co_return false;
        // Either button closes the box, so the answer is read from which one was clicked.
        const bool accepted = box->clickedButton() == open;
        box->deleteLater();
        co_return accepted;
    };
    co_await updater.checkForUpdates(offer);
}

} // namespace UpdateOffer

#include "LibraryBackup.h"

#include "shell/DialogResult.h"

#include "library/FileStore.h"
#include "model/ModelContext.h"

#include <QDateTime>
#include <QFileDialog>
#include <QPointer>

namespace LibraryBackup {

QCoro::Task<std::optional<QString>> run(QWidget* window, ModelContext* context, std::function<void(const QUrl&)> reveal)
{
    const bool needsStore = context != nullptr;
    QPointer<ModelContext> store(context);
    auto* panel = new QFileDialog(
        window, QStringLiteral("Choisissez où enregistrer la sauvegarde complète MERVALON (clients + fichiers)."));
    panel->setObjectName(panelObjectName);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Sauvegarder ici"));
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
    const std::optional<int> answer = co_await DialogResult(panel);
    if (!answer)
        co_return std::nullopt;
    const QStringList chosen = panel->selectedFiles();
    panel->deleteLater();
    if (*answer != QDialog::Accepted || chosen.isEmpty() || (needsStore && !store))
        co_return std::nullopt;

    FileStore::PrepareBackup prepare;
    if (store) {
        prepare = [store]() -> std::optional<QString> {
            if (!store)
                return std::nullopt;
            const auto saved = store->saveAndCheckpoint();
            if (saved)
                return std::nullopt;
            return saved.error().message();
        };
    }
    const FileResult<QString> copy = FileStore::backup(chosen.first(), QDateTime::currentDateTime(), prepare);
    if (!copy)
        co_return copy.error().message();
    reveal(QUrl::fromLocalFile(copy.value()));
    co_return std::nullopt;
}

} // namespace LibraryBackup

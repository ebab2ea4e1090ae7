/*
 * Shows a file dialog over the window and suspends the caller until it ends. Both save and open
 * configure a new dialog, hand it to run, and get back the chosen paths with the folder it showed.
 * An empty choice means a cancel, and only a confirmed one moves the folder where the next panel
 * starts.
 */
#include "DialogPanels.h"

#include "environment/DialogResult.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

struct Answer {
    QStringList chosen;
    // The folder the panel showed when confirmed; empty when cancelled.
    QString folder;
};

// Takes over the panel: once it has finished, it is deleted here, so callers use only the returned
// copy.
QCoro::Task<Answer> run(QFileDialog* panel)
{
    panel->setObjectName(DialogPanels::panelObjectName);
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
    // No value means the panel was destroyed while open, so the pointer dangles and the function
    // returns without touching it.
    const std::optional<int> answer = co_await DialogResult(panel);
    if (!answer)
        co_return Answer();
    Answer result;
    if (*answer == QDialog::Accepted) {
        result.chosen = panel->selectedFiles();
        result.folder = panel->directory().absolutePath();
    }
    // Deferred because this code resumes inside the panel's own finished signal; deleting it at
    // once would destroy the sender during its emission.
    panel->deleteLater();
    co_return result;
}

// One entry per type; several types are offered together first, so that every file of them shows at once.
QStringList nameFilters(const QList<Panels::FileType>& types, bool together)
{
    QStringList filters;
    for (Panels::FileType type : types)
        filters.append(Panels::nameFilter(type));
    if (together && types.size() > 1) {
        // Keeps what stands between the parentheses: "PDF (*.pdf)" gives "*.pdf)" after the
        // section and "*.pdf" once the last character is dropped.
        QStringList patterns;
        for (const QString& filter : std::as_const(filters))
            patterns.append(filter.section(QLatin1Char('('), 1).chopped(1));
        filters.prepend(
            QStringLiteral("Fichiers pris en charge (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

} // namespace

// The remembered folder may have been removed since, so it is checked at each call; the home
// folder is the last resort.
QString DialogPanels::startFolder() const
{
    if (!m_lastFolder.isEmpty() && QDir(m_lastFolder).exists())
        return m_lastFolder;
    // Without it, Qt's panel opens in the program's working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QCoro::Task<std::optional<QString>> DialogPanels::save(SaveRequest request)
{
    if (!m_window)
        co_return std::nullopt;
    auto* panel = new QFileDialog(m_window, QString(), startFolder());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    if (!request.fileTypes.isEmpty()) {
        panel->setNameFilters(nameFilters(request.fileTypes, false));
        // Completes a name typed without an extension, using the first type offered.
        panel->setDefaultSuffix(Panels::defaultSuffix(request.fileTypes.constFirst()));
    }
    panel->selectFile(request.suggestedName);
    panel->setLabelText(QFileDialog::Accept, request.confirmLabel);
    const Answer answer = co_await run(panel);
    if (answer.chosen.isEmpty())
        co_return std::nullopt;
    // Written after the wait, so this object must outlive its open panel.
    m_lastFolder = answer.folder;
    co_return answer.chosen.first();
}

QCoro::Task<QStringList> DialogPanels::open(OpenRequest request)
{
    if (!m_window)
        co_return QStringList();
    auto* panel = new QFileDialog(m_window, request.message, startFolder());
    if (request.chooseFolders) {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
    } else {
        panel->setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    panel->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    if (!request.chooseFolders && !request.fileTypes.isEmpty())
        panel->setNameFilters(nameFilters(request.fileTypes, true));
    panel->setLabelText(QFileDialog::Accept, request.confirmLabel);
    const Answer answer = co_await run(panel);
    if (!answer.chosen.isEmpty())
        m_lastFolder = answer.folder;
    co_return answer.chosen;
}

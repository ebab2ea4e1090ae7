#pragma once

#include "environment/AppServices.h"
#include "kit/CardModifier.h"
#include "model/FileKind.h"
#include "model/FileOwner.h"

#include <QHash>
#include <QPointer>

#include <QCoroTask>

#include <memory>

class FileBadge;
class FileDropArea;
class FileRow;
class ModelContext;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class TuneFile;

// The stored files of one kind for one job or vehicle: a header with the kind's title and badge and the "Ajouter"
// button, then a row per file (oldest first) or, while there is none, a dashed area to drop or pick files. The whole
// card takes files dropped from the desktop and copies them into the library; each row reveals, exports, drags out
// or deletes its file. It follows the store: a file added or deleted anywhere shows at once.
class FileZone : public CardModifier {
    Q_OBJECT

public:
    FileZone(const AppServices& environment, ModelContext* context, FileOwner owner, FileKind kind,
        QWidget* parent = nullptr);

    const FileOwner& owner() const { return m_owner; }
    FileKind kind() const { return m_kind; }

    // The kind's title, subtitle and header symbol.
    static QString title(FileKind kind);
    static QString subtitle(FileKind kind);
    static QString symbol(FileKind kind);
    // The colour of the header symbol and of the rows' icons for the kind.
    static QColor color(FileKind kind);

    // True while a drag carrying files hovers over the zone.
    bool isTargeted() const { return m_targeted; }
    QList<FileRow*> rows() const;

    // The pick action of "Ajouter" and of the empty area: the open panel, then the copy of the chosen files.
    QCoro::Task<void> pick();
    // Copies the files in order into the library as files of the zone's kind; the first failure stops there and
    // shows the alert, the files copied before it stay.
    void add(const QStringList& paths);
    // Asks whether to delete the file; the file is deleted only on "Supprimer".
    void confirmDeletion(const std::shared_ptr<TuneFile>& file);
    void showError(const QString& message);

    QMessageBox* errorAlert() const;
    QMessageBox* deletionDialog() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void setTargeted(bool targeted);
    bool ownerGone() const;

    AppServices m_environment;
    QPointer<ModelContext> m_context;
    FileOwner m_owner;
    FileKind m_kind;
    bool m_targeted = false;
    FileBadge* m_badge;
    FileDropArea* m_dropArea;
    QVBoxLayout* m_rows;
    QList<std::shared_ptr<TuneFile>> m_listed;
    QHash<const TuneFile*, FileRow*> m_rowOf;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_deletion;
};

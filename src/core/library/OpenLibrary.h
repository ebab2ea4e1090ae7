#pragma once

#include "library/FileStore.h"
#include "store/StoreError.h"

#include <QObject>
#include <QString>

#include <memory>

class ModelContext;

// A library opened on its folder: its records (the ModelContext it owns, with what the synchronisation keeps in
// its store), the stored files and receipts under its "Files" folder, and the notice of its saves. Code that works on
// a library is handed this object, so that two libraries may be open in one process, each finding its own files.
// Everything runs on the thread that opened it.
class OpenLibrary final : public QObject {
    Q_OBJECT

public:
    // Opens the store of the folder, making it when the folder holds none (see ModelContext::open).
    static Result<std::unique_ptr<OpenLibrary>, StoreError> open(const QString& folder);
    // A library on a store opened already, in the store's folder.
    explicit OpenLibrary(std::unique_ptr<ModelContext> context, QObject* parent = nullptr);
    ~OpenLibrary() override;

    ModelContext& context() const { return *m_context; }
    const QString& folder() const { return m_folder; }
    // The "Files" folder, created on every read.
    QString filesFolder() const;

    // ---- Stored files (see FileStore for each)

    FileResult<FileStore::StoredFile> copyIn(const QString& sourcePath) const;
    std::optional<QString> storedFilePath(const QString& storedPath) const;
    std::optional<QString> url(const TuneFile& file) const;
    FileResult<std::shared_ptr<TuneFile>> add(const QString& path, FileKind kind, const FileOwner& owner) const;
    FileResult<QList<std::shared_ptr<TuneFile>>> add(
        const QStringList& paths, FileKind kind, const FileOwner& owner) const;
    void removeStoredFile(const TuneFile& file) const;
    void removeStoredFolder(const QString& storedPath) const;
    FileResult<void> exportCopy(const QString& storedPath, const QString& targetPath) const;
    QCoro::Task<FileResult<void>> exportFile(Panels& panels, std::shared_ptr<TuneFile> file) const;

    FileResult<FileStore::StoredReceipt> storeReceipt(const QString& sourcePath, const QString& expenseUuid) const;
    FileResult<void> attachReceipt(const QString& path, Expense& expense) const;
    void removeReceipt(Expense& expense) const;
    void removeReceiptFolder(const QString& expenseUuid) const;

    // The full backup of the folder, once the pending changes are saved and the store checkpointed.
    FileResult<QString> backup(const QString& parentFolder, const QDateTime& now) const;
    QCoro::Task<FileResult<std::optional<QString>>> backup(
        Panels& panels, Workspace& workspace, const Clock& clock) const;

signals:
    // A save of this library's store wrote its changes.
    void saved();

private:
    std::unique_ptr<ModelContext> m_context;
    QString m_folder;
};

#include "OpenLibrary.h"

#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "platform/SafePath.h"

#include <QDir>

Result<std::unique_ptr<OpenLibrary>, StoreError> OpenLibrary::open(const QString& folder)
{
    auto opened = ModelContext::open(folder);
    if (!opened)
        return opened.error();
    return std::make_unique<OpenLibrary>(std::move(opened).value());
}

OpenLibrary::OpenLibrary(std::unique_ptr<ModelContext> context, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_folder(m_context->folder())
{
    connect(m_context.get(), &ModelContext::saved, this, &OpenLibrary::saved);
}

OpenLibrary::~OpenLibrary() = default;

QString OpenLibrary::filesFolder() const
{
    const QString files = QDir(m_folder).filePath(QStringLiteral("Files"));
    QDir().mkpath(files);
    return files;
}

FileResult<FileStore::StoredFile> OpenLibrary::copyIn(const QString& sourcePath) const
{
    return FileStore::copyIn(sourcePath, filesFolder());
}

std::optional<QString> OpenLibrary::storedFilePath(const QString& storedPath) const
{
    return SafePath::storedFile(filesFolder(), storedPath);
}

std::optional<QString> OpenLibrary::url(const TuneFile& file) const
{
    return storedFilePath(file.storedPath());
}

FileResult<std::shared_ptr<TuneFile>> OpenLibrary::add(const QString& path, FileKind kind, const FileOwner& owner) const
{
    return FileStore::add(path, kind, owner, filesFolder());
}

FileResult<QList<std::shared_ptr<TuneFile>>> OpenLibrary::add(
    const QStringList& paths, FileKind kind, const FileOwner& owner) const
{
    return FileStore::add(paths, kind, owner, filesFolder());
}

void OpenLibrary::removeStoredFile(const TuneFile& file) const
{
    FileStore::removeStoredFile(file, filesFolder());
}

void OpenLibrary::removeStoredFolder(const QString& storedPath) const
{
    FileStore::removeStoredFolder(storedPath, filesFolder());
}

FileResult<void> OpenLibrary::exportCopy(const QString& storedPath, const QString& targetPath) const
{
    return FileStore::exportCopy(storedPath, targetPath, filesFolder());
}

QCoro::Task<FileResult<void>> OpenLibrary::exportFile(Panels& panels, std::shared_ptr<TuneFile> file) const
{
    return FileStore::exportFile(panels, std::move(file), filesFolder());
}

FileResult<FileStore::StoredReceipt> OpenLibrary::storeReceipt(
    const QString& sourcePath, const QString& expenseUuid) const
{
    return FileStore::storeReceipt(sourcePath, expenseUuid, filesFolder());
}

FileResult<void> OpenLibrary::attachReceipt(const QString& path, Expense& expense) const
{
    return FileStore::attachReceipt(path, expense, filesFolder());
}

void OpenLibrary::removeReceipt(Expense& expense) const
{
    FileStore::removeReceipt(expense, filesFolder());
}

void OpenLibrary::removeReceiptFolder(const QString& expenseUuid) const
{
    FileStore::removeReceiptFolder(expenseUuid, filesFolder());
}

FileResult<QString> OpenLibrary::backup(const QString& parentFolder, const QDateTime& now) const
{
    return FileStore::backup(parentFolder, now, FileStore::prepareBackup(*m_context), m_folder);
}

QCoro::Task<FileResult<std::optional<QString>>> OpenLibrary::backup(
    Panels& panels, Workspace& workspace, const Clock& clock) const
{
    return FileStore::backup(panels, workspace, clock, FileStore::prepareBackup(*m_context), m_folder);
}

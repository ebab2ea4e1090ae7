/*
 * Manages the library on disk: where its folders lie, the copies of tune files and receipts in
 * them, exports, backups and the byte comparison of two files. An added file is copied into a
 * folder named by a new uuid, hashed there, and only then attached to its owner as a record. A
 * receipt lives in a folder derived from its expense's uuid, so a new one replaces the old.
 * Failures travel back as FileResult values. adoptOldLibrary() has to run before a store is
 * created in the library's folder, because it does nothing once one is there.
 */
#include "FileStore.h"

#include "model/Expense.h"
#include "model/FileOwner.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/SafeName.h"
#include "platform/SafePath.h"
#include "platform/Sha256.h"
#include "platform/UuidText.h"
#include "platform/Workspace.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>
#include <cstring>

namespace FileStore {

namespace {

const QString storeName = QStringLiteral("Mervalon.store");
// Bytes read at a time, 1 MiB for an export and 4 MiB for hashing, so that memory use does not
// grow with the file.
constexpr qint64 blockSize = 1 << 20;
constexpr qint64 hashBlockSize = 4 << 20;

bool itemExists(const QString& path)
{
    // exists() follows links and is false for a link whose target is gone. The second test makes
    // such a link count as an item that occupies its name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The store and its write-ahead log and shared memory belong together: moved apart, the log would be lost or
// applied to the wrong store. None moves when the target holds any of them; a failed move puts back those moved.
bool moveStoreGroup(const QString& from, const QString& to)
{
    // Relies on the order of libraryItems(): the store, its log and its shared memory are the
    // first three entries.
    const QStringList group = libraryItems().mid(0, 3);
    for (const QString& name : group) {
        if (itemExists(QDir(to).filePath(name)))
            return false;
    }
    QStringList moved;
    for (const QString& name : group) {
        // The log and the shared memory are not there at all times, so an absent item is skipped
        // and is no failure.
        if (!itemExists(QDir(from).filePath(name)))
            continue;
        if (!QDir().rename(QDir(from).filePath(name), QDir(to).filePath(name))) {
            for (auto it = moved.crbegin(); it != moved.crend(); ++it)
                QDir().rename(QDir(to).filePath(*it), QDir(from).filePath(*it));
            return false;
        }
        moved.append(name);
    }
    return true;
}

void moveOldLibrary(const QString& root, const QString& target)
{
    // Renaming does not create parent folders, so the target has to exist before the first move.
    QDir().mkpath(target);
    // The files, branding and logo follow the store only: left behind, the store stays whole where it was.
    if (!moveStoreGroup(root, target))
        return;
    // Everything after the three store items moves one by one, and an item already present in the
    // target is left as it is.
    for (const QString& name : libraryItems().mid(3)) {
        const QString from = QDir(root).filePath(name);
        const QString to = QDir(target).filePath(name);
        if (itemExists(from) && !itemExists(to))
            QDir().rename(from, to);
    }
}

// The digest and the number of bytes it covers, so that the size recorded is that of the bytes hashed.
struct Digest {
    QString sha256;
    qint64 size = 0;
};

// Reads the file to its end block by block. A file of 5 MiB is read as 4 MiB, then 1 MiB, then 0,
// which ends the loop; a negative count is a read error and gives no digest.
FileResult<Digest> digestOf(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return FileError{FileError::Code::cannotRead, path};
    Sha256 hash;
    QByteArray block(hashBlockSize, Qt::Uninitialized);
    Digest digest;
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return FileError{FileError::Code::cannotRead, path};
        if (read == 0)
            break;
        // Only the bytes just read are hashed: the block is uninitialized at first, and after a
        // short read its tail still holds older bytes.
        hash.add(QByteArrayView(block.constData(), read));
        digest.size += read;
    }
    digest.sha256 = hash.hex();
    return digest;
}

// Copies the content of one folder into another that must already exist, going down into each
// subfolder after creating it. The first failure ends the whole copy and leaves what was copied so
// far; backup() removes it.
FileResult<void> copyFolder(const QString& from, const QString& to)
{
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        // isDir() is also true for a link to a folder. Such a link is not descended into, so links
        // that lead back to a parent cannot make the recursion endless.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!QDir().mkdir(target))
                return FileError{FileError::Code::cannotCreateFolder, target};
            if (FileResult<void> copied = copyFolder(entry.filePath(), target); !copied)
                return copied;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return FileError{FileError::Code::cannotCopy, entry.filePath()};
        }
    }
    return {};
}

} // namespace

// ---- Folders

QString defaultRootFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Mervalon"));
}

QString libraryFolder(const QString& rootFolder, const LibraryID& id)
{
    return QDir(rootFolder).filePath(id.folderName());
}

QString filesFolder(const QString& libraryFolder)
{
    return QDir(libraryFolder).filePath(filesName);
}

QString filesFolder(const ModelContext& context)
{
    // The folder is created on request, so locate(), which comes through here, may also create it.
    const QString folder = filesFolder(context.folder());
    QDir().mkpath(folder);
    return folder;
}

std::optional<QString> filesFolder(const Record& record)
{
    // A record that belongs to no context has no library folder, hence no files folder.
    if (const ModelContext* context = record.modelContext())
        return filesFolder(*context);
    return std::nullopt;
}

bool isLocal(const ModelContext& context)
{
    return context.identity() && context.identity()->isLocal();
}

std::optional<qint64> accountNumber(const ModelContext& context)
{
    return context.identity() ? context.identity()->accountNumber() : std::nullopt;
}

bool libraryExists(const QString& rootFolder, const LibraryID& id)
{
    // The store file alone decides: a folder that holds only stored files or branding does not
    // count as a library.
    return QFileInfo::exists(QDir(libraryFolder(rootFolder, id)).filePath(storeName));
}

void adoptOldLibrary(const QString& rootFolder, const LibraryID& id)
{
    // The store lying directly in the root folder goes to the first id that asks for it. Once it
    // has moved, a later call finds none in the root and changes nothing.
    const QString target = libraryFolder(rootFolder, id);
    if (QFileInfo::exists(QDir(rootFolder).filePath(storeName)) && !libraryExists(rootFolder, id))
        moveOldLibrary(rootFolder, target);
}

const QStringList& libraryItems()
{
    // The order is part of the contract: moveStoreGroup() takes the first three entries as one
    // unit and moveOldLibrary() the rest. A new item that does not belong to the store goes after
    // the third.
    static const QStringList items{storeName, storeName + QStringLiteral("-wal"), storeName + QStringLiteral("-shm"),
        filesName, QStringLiteral("branding.json"), QStringLiteral("logo.png")};
    return items;
}

// ---- Stored files

FileResult<QString> sha256(const QString& path)
{
    FileResult<Digest> digest = digestOf(path);
    if (!digest)
        return digest.error();
    return digest->sha256;
}

FileResult<StoredFile> copyIn(const QString& sourcePath, const QString& files)
{
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        return FileError{FileError::Code::cannotRead, sourcePath};

    // The stored path is relative to the files folder and has the form uuid/name. The name is
    // cleaned first because it becomes part of a path, and the new uuid keeps two files of the
    // same name apart.
    StoredFile stored;
    stored.uuid = UuidText::make();
    stored.name = SafeName::clean(source.fileName());
    stored.storedPath = stored.uuid + QLatin1Char('/') + stored.name;

    const std::optional<QString> folder = SafePath::fileFolder(files, stored.uuid);
    if (!folder || !QDir().mkpath(*folder))
        return FileError{FileError::Code::cannotCreateFolder, folder.value_or(files)};

    const QString target = QDir(*folder).filePath(stored.name);
    // A failed copy or hash takes the new folder away again, so that no folder stays behind
    // without a record.
    if (!QFile::copy(sourcePath, target)) {
        SafePath::remove(files, *folder);
        return FileError{FileError::Code::cannotCopy, sourcePath};
    }
    // The copy is hashed, not the source: the size and digest then describe the stored bytes even
    // if the source changes meanwhile.
    FileResult<Digest> digest = digestOf(target);
    if (!digest) {
        SafePath::remove(files, *folder);
        return digest.error();
    }
    stored.size = digest->size;
    stored.sha256 = digest->sha256;
    return stored;
}

void removeStoredFolder(const QString& storedPath, const QString& files)
{
    // The part before the first slash names the folder, which is removed with all it holds. A path
    // without a slash names no folder, and nothing is removed.
    const qsizetype slash = storedPath.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    if (const std::optional<QString> folder = SafePath::fileFolder(files, storedPath.left(slash)))
        SafePath::remove(files, *folder);
}

FileResult<StoredReceipt> storeReceipt(const QString& sourcePath, const QString& expenseUuid, const QString& files)
{
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        return FileError{FileError::Code::cannotRead, sourcePath};
    const std::optional<QString> folder = SafePath::receiptFolder(files, expenseUuid);
    if (!folder)
        return FileError{FileError::Code::invalidIdentifier, expenseUuid};

    StoredReceipt receipt;
    receipt.name = SafeName::clean(source.fileName());
    // The parent of the receipt's folder. Staging, old and new folders all lie in it, so the swap
    // below needs only renames and copies no bytes.
    const QString receipts = QFileInfo(*folder).absolutePath();
    if (!QDir().mkpath(receipts))
        return FileError{FileError::Code::cannotCreateFolder, receipts};

    // The new receipt is copied and hashed in a folder of its own beside the old one, then the two are swapped.
    QTemporaryDir staging(QDir(receipts).filePath(QLatin1Char('.') + expenseUuid + QStringLiteral("-XXXXXX")));
    // Until the swap, a return on failure leaves the old receipt untouched, and the destructor of
    // the temporary folder deletes the partial copy.
    if (!staging.isValid())
        return FileError{FileError::Code::cannotCreateFolder, receipts};
    const QString copy = QDir(staging.path()).filePath(receipt.name);
    if (!QFile::copy(sourcePath, copy))
        return FileError{FileError::Code::cannotCopy, sourcePath};
    FileResult<Digest> digest = digestOf(copy);
    if (!digest)
        return digest.error();
    receipt.sha256 = digest->sha256;
    receipt.size = digest->size;

    // Stays empty when the expense had no receipt; the steps below use that to know whether there
    // is something to put back or to remove.
    QString old;
    if (itemExists(*folder)) {
        old = QDir(receipts).filePath(QLatin1Char('.') + expenseUuid + QLatin1Char('-') + UuidText::make());
        if (!QDir().rename(*folder, old))
            return FileError{FileError::Code::cannotWrite, *folder};
    }
    // The old folder has to be out of the way first, as a rename does not replace it. If the new
    // one cannot take its place, the old one is renamed back.
    if (!QDir().rename(staging.path(), *folder)) {
        if (!old.isEmpty())
            QDir().rename(old, *folder);
        return FileError{FileError::Code::cannotWrite, *folder};
    }
    // Removed last: until the new receipt is in place, the old folder is what the step above falls
    // back on.
    if (!old.isEmpty())
        SafePath::remove(files, old);
    return receipt;
}

void removeReceiptFolder(const QString& expenseUuid, const QString& files)
{
    if (const std::optional<QString> folder = SafePath::receiptFolder(files, expenseUuid))
        SafePath::remove(files, *folder);
}

FileResult<void> exportCopy(const QString& storedPath, const QString& targetPath, const QString& files)
{
    const std::optional<QString> source = SafePath::storedFile(files, storedPath);
    if (!source)
        return FileError{FileError::Code::invalidName, storedPath};
    const QFileInfo sourceInfo(*source);
    const QFileInfo targetInfo(targetPath);
    // Canonical paths resolve links and "..", so the stored file is recognised under another
    // spelling. A missing file has an empty canonical path, hence the test for existence first.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
        return FileError{FileError::Code::sameFile, targetPath};

    QFile in(*source);
    if (!sourceInfo.isFile() || !in.open(QIODevice::ReadOnly))
        return FileError{FileError::Code::cannotRead, *source};
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Each return
    // before that leaves an existing target as it was.
    QSaveFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly))
        return FileError{FileError::Code::cannotWrite, targetPath};
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), block.size());
        if (read < 0)
            return FileError{FileError::Code::cannotRead, *source};
        if (read == 0)
            break;
        if (out.write(block.constData(), read) != read)
            return FileError{FileError::Code::cannotWrite, targetPath};
    }
    if (!out.commit())
        return FileError{FileError::Code::cannotWrite, targetPath};
    return {};
}

QString backupFolderName(const QDateTime& now)
{
    // The quoted 'h' is literal text, so five past two in the afternoon gives "14h05"; a colon
    // would not be allowed in a Windows file name. The C locale keeps the digits the same for
    // every user.
    return QStringLiteral("MERVALON Sauvegarde ")
        + QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd HH'h'mm"));
}

FileResult<QString> backup(
    const QString& parentFolder, const QDateTime& now, const PrepareBackup& prepare, const QString& source)
{
    const QString target = QDir(parentFolder).filePath(backupFolderName(now));
    if (!QFileInfo(parentFolder).isDir())
        return FileError{FileError::Code::cannotCreateFolder, target};
    // A backup inside the folder it copies would copy itself until the disk is full.
    if (SafePath::isStrictlyInside(source, target))
        return FileError{FileError::Code::backupInsideLibrary, target};
    if (itemExists(target))
        return FileError{FileError::Code::backupExists, target};

    // Runs after the checks, so a refused backup saves nothing, and before the copy, so that the
    // store on disk holds the pending changes. An empty function skips the step.
    if (prepare) {
        if (const std::optional<QString> failure = prepare())
            return FileError{FileError::Code::notSaved, *failure};
    }
    if (!QDir().mkdir(target))
        return FileError{FileError::Code::cannotCreateFolder, target};
    // An incomplete copy is deleted, so that it cannot be taken for a full backup and its name is
    // free for another attempt.
    if (FileResult<void> copied = copyFolder(source, target); !copied) {
        QDir(target).removeRecursively();
        return copied.error();
    }
    return target;
}

PrepareBackup prepareBackup(ModelContext& context)
{
    // The function may be called long after it was made, for instance once a panel closes. The
    // guarded pointer turns null if the context was destroyed meanwhile; there is then nothing to
    // save and no failure is reported.
    return [guarded = QPointer<ModelContext>(&context)]() -> std::optional<QString> {
        if (!guarded)
            return std::nullopt;
        // The store's detailed text goes to the user when there is one, else its general message.
        if (const Result<void, StoreError> saved = guarded->saveAndCheckpoint(); !saved)
            return saved.error().detail().isEmpty() ? saved.error().message() : saved.error().detail();
        return std::nullopt;
    };
}

// ---- Stored files of records

std::optional<QString> url(const TuneFile& file, const QString& files)
{
    return SafePath::storedFile(files, file.storedPath());
}

std::optional<QString> locate(const TuneFile& file)
{
    const std::optional<QString> files = filesFolder(file);
    if (!files)
        return std::nullopt;
    return url(file, *files);
}

FileResult<std::shared_ptr<TuneFile>> add(
    const QString& path, FileKind kind, const FileOwner& owner, const QString& files)
{
    // The owner is touched only after the copy and its hash have succeeded, so a failure adds no
    // record.
    FileResult<StoredFile> stored = copyIn(path, files);
    if (!stored)
        return stored.error();
    return attach(*stored, kind, owner);
}

std::shared_ptr<TuneFile> attach(const StoredFile& stored, FileKind kind, const FileOwner& owner)
{
    auto file = std::make_shared<TuneFile>(kind, stored.name, stored.storedPath, stored.size, stored.sha256);
    // The record takes the uuid that names its folder, so that it and the first part of storedPath
    // agree.
    file->setUuid(stored.uuid);
    owner.append(file);
    return file;
}

FileResult<QList<std::shared_ptr<TuneFile>>> add(
    const QStringList& paths, FileKind kind, const FileOwner& owner, const QString& filesFolder)
{
    QList<std::shared_ptr<TuneFile>> files;
    // Stops at the first path that fails. The files before it stay stored and attached, and the
    // error names only the one that failed.
    for (const QString& path : paths) {
        FileResult<std::shared_ptr<TuneFile>> file = add(path, kind, owner, filesFolder);
        if (!file)
            return file.error();
        files.append(*file);
    }
    return files;
}

FileResult<void> attachReceipt(const QString& path, Expense& expense, const QString& files)
{
    // The expense changes only after the new receipt is in place; on failure its fields still
    // describe the old one. Afterwards all four fields are set together, so none keeps a value
    // from the receipt replaced.
    FileResult<StoredReceipt> stored = storeReceipt(path, expense.uuid(), files);
    if (!stored)
        return stored.error();
    expense.setReceiptName(stored->name);
    expense.setReceiptSha256(stored->sha256);
    expense.setReceiptSize(stored->size);
    expense.setUploadedSha(QString());
    return {};
}

void removeReceipt(Expense& expense, const QString& files)
{
    // An expense with neither name nor digest counts as having no receipt, and neither the disk
    // nor its fields are touched. One of the two is enough to go on.
    if (expense.receiptName().isEmpty() && expense.receiptSha256().isEmpty())
        return;
    removeReceiptFolder(expense.uuid(), files);
    expense.setReceiptName(QString());
    expense.setReceiptSha256(QString());
    expense.setUploadedSha(QString());
    expense.setReceiptSize(0);
}

void removeStoredFile(const TuneFile& file, const QString& files)
{
    removeStoredFolder(file.storedPath(), files);
}

// ---- Panels

QCoro::Task<FileResult<void>> exportFile(Panels& panels, std::shared_ptr<TuneFile> file, QString files)
{
    // A named request: GCC 12 destroys a braced temporary passed to a coroutine twice.
    const Panels::SaveRequest request{file->originalName(), QStringLiteral("Exporter")};
    // The record and the files folder are held by value, so they outlive the wait. The panels are
    // held by reference and must exist until the task ends.
    const std::optional<QString> target = co_await panels.save(request);
    // Closing the panel without a target is no failure: the result is a success with nothing
    // written.
    if (!target || target->isEmpty())
        co_return FileResult<void>();
    // Read after the wait: the synchronisation may have moved the stored file meanwhile.
    co_return exportCopy(file->storedPath(), *target, files);
}

QCoro::Task<FileResult<std::optional<QString>>> backup(
    Panels& panels, Workspace& workspace, const Clock& clock, PrepareBackup prepare, QString libraryFolder)
{
    Panels::OpenRequest request;
    request.confirmLabel = QStringLiteral("Sauvegarder ici");
    request.message = QStringLiteral("Choisissez où enregistrer la sauvegarde complète MERVALON (clients + fichiers).");
    request.chooseFolders = true;
    request.canCreateFolders = true;
    const QStringList chosen = co_await panels.open(request);
    // No folder chosen gives a success without a path, which the caller can tell from a finished
    // backup.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::optional<QString>();
    // The time is read after the panel has closed, so the folder's name tells when the copy began
    // and not when the panel was opened.
    FileResult<QString> made = backup(chosen.first(), clock.now(), prepare, libraryFolder);
    if (!made)
        co_return made.error();
    workspace.reveal(*made);
    co_return std::optional<QString>(*made);
}

QCoro::Task<QStringList> pickFiles(Panels& panels)
{
    Panels::OpenRequest request;
    request.confirmLabel = QStringLiteral("Ajouter");
    request.allowsMultiple = true;
    co_return co_await panels.open(request);
}

// ---- Byte comparison

namespace {

// Reads exactly n bytes unless the file ends first; gives the number read, or -1 on a read error.
qint64 readFully(QFile& file, char* into, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        // One read may give fewer bytes than asked for, so the loop goes on from where it stopped
        // until n bytes or the end of the file.
        const qint64 read = file.read(into + done, n - done);
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

// The first position from `from` where the two differ, or n. Compares a word at a time: most bytes are equal.
qint64 nextDifference(const uchar* a, const uchar* b, qint64 from, qint64 n)
{
    qint64 i = from;
    // On a little-endian machine the lowest bits of a word are its first byte, so the lowest
    // differing bit leads to the first differing byte. If that bit is number 17, 17 / 8 gives byte
    // 2 of the word. Other machines take the loop below for the whole range.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            quint64 wordA;
            quint64 wordB;
            // Copied with memcpy because i may be any offset, and reading a word through a
            // misaligned pointer is undefined.
            std::memcpy(&wordA, a + i, 8);
            std::memcpy(&wordB, b + i, 8);
            if (const quint64 bits = wordA ^ wordB)
                return i + std::countr_zero(bits) / 8;
        }
    }
    // Handles the last bytes, fewer than eight, that do not fill a word.
    for (; i < n; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return n;
}

// The regions of two files fed block after block, in order. A region and its samples may span blocks.
class Scan {
public:
    explicit Scan(qint64 size) { m_result.sizeA = m_result.sizeB = size; }

    // Here base is the position in the file of the block's first byte, and n the length of both
    // blocks. Regions are kept in file positions, so blocks must come in ascending order without
    // gaps.
    void feed(const uchar* a, const uchar* b, qint64 base, qint64 n)
    {
        // A region begun near the end of the previous block may still lack sample bytes; they
        // continue at the start of this one.
        if (m_open && m_sampleWanted > 0)
            takeSample(a, b, 0, n);
        for (qint64 i = nextDifference(a, b, 0, n); i < n; i = nextDifference(a, b, i + 1, n)) {
            const qint64 at = base + i;
            ++m_result.changedBytes;
            // The distance runs from the last differing byte, not from the region's start, so a
            // region can grow far beyond mergeGap. A distance of exactly mergeGap still joins; one
            // byte more starts a new region.
            if (m_open && at - m_last <= mergeGap) {
                m_last = at;
                ++m_count;
                continue;
            }
            if (m_open)
                close();
            m_open = true;
            m_start = m_last = at;
            m_count = 1;
            m_sampleA.clear();
            m_sampleB.clear();
            // Once the list is full, further regions are counted but not listed, so no sample is
            // gathered for them.
            m_sampleWanted = m_result.regions.size() < maxRegions ? sampleBytes : 0;
            takeSample(a, b, i, n);
        }
    }

    DiffResult finish()
    {
        // A region is otherwise closed only by the start of the next one, so the last one has to
        // be closed here.
        if (m_open)
            close();
        m_open = false;
        // Moves the result out, so a Scan serves for one comparison only.
        return std::move(m_result);
    }

private:
    void takeSample(const uchar* a, const uchar* b, qint64 from, qint64 n)
    {
        // Takes consecutive bytes, equal ones included, up to what is still wanted or the end of
        // the block. The rest stays in m_sampleWanted for the next block.
        const qint64 take = std::min(m_sampleWanted, n - from);
        if (take <= 0)
            return;
        m_sampleA.append(reinterpret_cast<const char*>(a + from), take);
        m_sampleB.append(reinterpret_cast<const char*>(b + from), take);
        m_sampleWanted -= take;
    }

    void close()
    {
        // Counted before the limit is tested, so regionCount is the full number even when the list
        // stops at maxRegions.
        ++m_result.regionCount;
        if (m_result.regions.size() >= maxRegions)
            return;
        // Sampling may have run past the region's end, so the surplus is cut. Merged differences
        // at 100, 101 and 103 give a length of 4, a count of 3 and samples of at most 4 bytes.
        const qint64 sampleLength = std::min(sampleBytes, m_last + 1 - m_start);
        m_result.regions.append(DiffRegion{
            m_start, m_last - m_start + 1, m_count, m_sampleA.left(sampleLength), m_sampleB.left(sampleLength)});
    }

    DiffResult m_result;
    bool m_open = false;
    qint64 m_start = 0;
    // Position of the last differing byte, itself part of the region; hence the + 1 wherever a
    // length is computed.
    qint64 m_last = 0;
    qint64 m_count = 0;
    QByteArray m_sampleA;
    QByteArray m_sampleB;
    qint64 m_sampleWanted = 0;
};

bool openToRead(QFile& file, const QString& path)
{
    file.setFileName(path);
    // Unbuffered because the comparison already reads large blocks, and a second buffer in QFile
    // would only add a copy.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

} // namespace

// Read in blocks rather than mapped: a file cut short while it is read ends the comparison as unreadable instead of
// faulting on pages that are no longer there.
std::optional<DiffResult> compare(const QString& pathA, const QString& pathB)
{
    QFile fileA;
    QFile fileB;
    if (!openToRead(fileA, pathA) || !openToRead(fileB, pathB))
        return std::nullopt;
    const qint64 n = fileA.size();
    // Files of different sizes are not read: the result carries the two sizes and no count of
    // changes.
    if (n != fileB.size()) {
        DiffResult result;
        result.sizeA = n;
        result.sizeB = fileB.size();
        return result;
    }
    constexpr qint64 compareBlockSize = 1 << 20;
    // Two empty files give a block of 0, but the loop then does not run and the result shows no
    // change. Files of 2.5 MiB are read as 1, 1 and 0.5 MiB.
    const qint64 block = std::min(n, compareBlockSize);
    QByteArray bufferA(block, Qt::Uninitialized);
    QByteArray bufferB(block, Qt::Uninitialized);
    Scan scan(n);
    for (qint64 base = 0; base < n; base += block) {
        const qint64 want = std::min(block, n - base);
        // Fewer bytes than the size promised means a file shrank or failed meanwhile; there is
        // then no result instead of a partial one.
        if (readFully(fileA, bufferA.data(), want) != want || readFully(fileB, bufferB.data(), want) != want)
            return std::nullopt;
        scan.feed(reinterpret_cast<const uchar*>(bufferA.constData()),
            reinterpret_cast<const uchar*>(bufferB.constData()), base, want);
    }
    return scan.finish();
}

QCoro::Task<std::optional<DiffResult>> diff(QString pathA, QString pathB)
{
    // The comparison runs on a thread of the global pool, so the caller's thread stays free while
    // it waits. The paths are held by value and do not depend on the caller's strings.
    co_return co_await QtConcurrent::run(&compare, pathA, pathB);
}

} // namespace FileStore

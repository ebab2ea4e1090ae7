#pragma once

#include "library/FileError.h"
#include "model/FileKind.h"
#include "model/LibraryID.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Expense;
class FileOwner;
class ModelContext;
class Panels;
class Record;
class TuneFile;
class Workspace;

// The library folder of each scope under an application folder handed in; the files stored in a library's "Files"
// folder given by the caller (copy-in with their SHA-256, receipts, export of a copy, the full backup); the byte
// comparison of two files. These are the one set of a library's file and backup operations, whoever calls them. No
// function reads a library of its own choosing: the caller names the folder, or the record whose library it is.
// Everything runs on the GUI thread except the comparison's scan.
namespace FileStore {

// The name of a library's folder of stored files and receipts.
inline const QString filesName = QStringLiteral("Files");

// ---- Folders

// The application folder of this desktop user: the user's data folder plus "Mervalon". Creates nothing. The
// program's assembly reads it once and hands it down; nothing else in the program reads it.
QString defaultRootFolder();

// The folder of a library under an application folder. Creates nothing.
QString libraryFolder(const QString& rootFolder, const LibraryID& id);

// The "Files" folder of the library the context was opened on, created on every read.
QString filesFolder(const ModelContext& context);
// The "Files" folder of the library the record lives in, created on every read; none for a record outside any
// context (not inserted yet, deleted, or its context closed).
std::optional<QString> filesFolder(const Record& record);
// The "Files" folder of a library folder. Creates nothing.
QString filesFolder(const QString& libraryFolder);
// Whether the context was opened as the local mode's library, whose changes never reach a server.
bool isLocal(const ModelContext& context);
// The account the context's library was opened for; none for the local library or a store opened as neither.
std::optional<qint64> accountNumber(const ModelContext& context);

// True when the library's folder holds "Mervalon.store". Creates nothing.
bool libraryExists(const QString& rootFolder, const LibraryID& id);

// Runs before id's library is opened. When the application folder itself still holds a store and id's folder holds
// none, that old library is moved into id's folder: the store with its "-wal" and "-shm" files together or not at
// all, then "Files", "branding.json" and "logo.png" (a missing item is skipped, a failed move leaves it in place).
// With nothing to move, creates nothing.
void adoptOldLibrary(const QString& rootFolder, const LibraryID& id);

// The names that make up a library folder, in the order they are moved.
const QStringList& libraryItems();

// ---- Stored files

// The SHA-256 of a file's bytes, read in blocks, as 64 lower-case hexadecimal characters.
FileResult<QString> sha256(const QString& path);

// A file copied into a library: Files / uuid / name.
struct StoredFile {
    QString uuid; // new, also the name of its folder
    QString name; // the source's file name, made safe
    QString storedPath; // uuid "/" name
    qint64 size = 0;
    QString sha256; // of the stored copy
    friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

// Every function below that takes a filesFolder works in that "Files" folder of a library, and creates nothing
// outside it.

// Copies one file into a new folder and takes the digest of the copy; safe on a worker thread. On failure nothing
// is left behind.
FileResult<StoredFile> copyIn(const QString& sourcePath, const QString& filesFolder);

// Removes the folder of one stored file (Files / uuid), ignoring failures; a stored path without a canonical uuid
// folder removes nothing.
void removeStoredFolder(const QString& storedPath, const QString& filesFolder);

// A receipt stored for an expense: Files / "depenses" / expense uuid / name.
struct StoredReceipt {
    QString name;
    qint64 size = 0;
    QString sha256;
    friend bool operator==(const StoredReceipt&, const StoredReceipt&) = default;
};

// Stores a receipt for an expense, replacing any earlier one. The new file is copied and hashed beside the old one
// first and then swapped in, so a failure leaves the earlier receipt as it was.
FileResult<StoredReceipt> storeReceipt(
    const QString& sourcePath, const QString& expenseUuid, const QString& filesFolder);

// Removes the receipt folder of an expense, ignoring failures.
void removeReceiptFolder(const QString& expenseUuid, const QString& filesFolder);

// Writes a copy of a stored file to target through a temporary file beside it, renamed over it at the end. The
// stored file itself is refused as target.
FileResult<void> exportCopy(const QString& storedPath, const QString& targetPath, const QString& filesFolder);

// "MERVALON Sauvegarde " and the local date and time as yyyy-MM-dd HH'h'mm.
QString backupFolderName(const QDateTime& now);

// Runs before the backup copies anything: saves the pending changes and checkpoints the store, so that the copy
// holds everything the user sees. Gives the store's message when it fails, which stops the backup.
using PrepareBackup = std::function<std::optional<QString>()>;

// Copies the whole library folder given into a new folder backupFolderName(now) inside parentFolder and gives that
// folder's path. A backup that fails half-way removes what it had copied.
FileResult<QString> backup(
    const QString& parentFolder, const QDateTime& now, const PrepareBackup& prepare, const QString& libraryFolder);

// Saves the context's pending changes, then checkpoints its store so that "Mervalon.store" alone holds every
// record. A context closed in the meantime has written everything already and needs nothing more.
PrepareBackup prepareBackup(ModelContext& context);

// ---- Stored files of records

// The stored file of a tune file in the "Files" folder given; nothing when its stored path is not a canonical uuid
// and one safe name.
std::optional<QString> url(const TuneFile& file, const QString& filesFolder);
// The same in the library the record lives in; nothing for a record outside any context (see filesFolder).
std::optional<QString> locate(const TuneFile& file);

// Copies a file in as a new tune file of that kind, hung on the owner; the record's uuid is the name of its
// folder. On failure no record is made and nothing is left on disk.
FileResult<std::shared_ptr<TuneFile>> add(
    const QString& path, FileKind kind, const FileOwner& owner, const QString& filesFolder);
// Makes the tune file of a copy already stored and hangs it on the owner.
std::shared_ptr<TuneFile> attach(const StoredFile& stored, FileKind kind, const FileOwner& owner);
// Adds the files in order; the first failure stops there and is given, and the files added before it stay added.
FileResult<QList<std::shared_ptr<TuneFile>>> add(
    const QStringList& paths, FileKind kind, const FileOwner& owner, const QString& filesFolder);

// Stores a receipt for the expense, replacing any earlier one, and records its name, digest and size; the server
// does not hold this content yet. On failure the expense and its earlier receipt stay as they were.
FileResult<void> attachReceipt(const QString& path, Expense& expense, const QString& filesFolder);

// Removes the expense's receipt folder and clears its receipt fields, when it has a receipt name or digest.
void removeReceipt(Expense& expense, const QString& filesFolder);

// Removes the folder of the file's stored copy; the record is not touched.
void removeStoredFile(const TuneFile& file, const QString& filesFolder);

// ---- Panels

// Asks where to save a copy of one stored file and writes it there. A cancelled panel does nothing.
QCoro::Task<FileResult<void>> exportFile(Panels& panels, std::shared_ptr<TuneFile> file, QString filesFolder);

// Asks for a folder, makes the full backup of the library folder in it and shows it in the file manager. Gives the
// backup folder, or nothing when the panel was cancelled.
QCoro::Task<FileResult<std::optional<QString>>> backup(
    Panels& panels, Workspace& workspace, const Clock& clock, PrepareBackup prepare, QString libraryFolder);

// Asks for files to add; empty when the panel was cancelled.
QCoro::Task<QStringList> pickFiles(Panels& panels);

// ---- Byte comparison

// One region of nearby differences. Its identity in lists is its offset.
struct DiffRegion {
    qint64 offset = 0; // first differing byte
    qint64 length = 0; // first to last differing byte, both included
    qint64 changedBytes = 0;
    QByteArray before; // the first file's bytes from offset, at most sampleBytes
    QByteArray after; // the second file's bytes over the same positions
    friend bool operator==(const DiffRegion&, const DiffRegion&) = default;
};

struct DiffResult {
    qint64 sizeA = 0;
    qint64 sizeB = 0;
    qint64 changedBytes = 0; // all of them, also those of regions not kept
    QList<DiffRegion> regions; // in increasing offset, at most maxRegions
    qint64 regionCount = 0; // all regions found
    friend bool operator==(const DiffResult&, const DiffResult&) = default;
};

// A difference joins the current region when it lies at most mergeGap positions after the region's last one.
inline constexpr qint64 mergeGap = 16;
inline constexpr qsizetype maxRegions = 5000;
inline constexpr qsizetype sampleBytes = 64;

// Compares two files byte by byte on the calling thread, read in blocks. Files of different sizes compare no byte.
// Nothing when either file cannot be read, or is cut short while it is read.
std::optional<DiffResult> compare(const QString& pathA, const QString& pathB);

// The same comparison on a worker thread, awaited; the result comes back on the caller's thread.
QCoro::Task<std::optional<DiffResult>> diff(QString pathA, QString pathB);

} // namespace FileStore

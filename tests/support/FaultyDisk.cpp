/*
 * Registers a SQLite VFS that stands in front of the default one and passes calls on to it, but
 * can refuse writes and flushes or force database files open read-only. faultyOpen gives each file
 * a wrapper whose method table leads back here, and the file methods unwrap it and call the real
 * file's own methods. The functions of FaultyDisk at the end only set the atomics at the top,
 * which refuse and faultyOpen read, so a test can arm the disk while connections are open. install
 * must run before a connection is opened, since a connection keeps the VFS it was opened with.
 */
#include "FaultyDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// The number of the first write to refuse, counted from 1.
std::atomic<int> failAt{0}; // 0: disarmed
std::atomic<int> writes{0};
std::atomic<bool> failed{false};
std::atomic<bool> readOnly{false};

// The default VFS found by install; while it is null, nothing has been installed.
sqlite3_vfs* realVfs = nullptr;
// Static because SQLite keeps the pointer it is given at registration, not a copy.
sqlite3_vfs faultyVfs;

// The wrapper SQLite holds for an open file. base must stay the first member, because SQLite
// handles the wrapper as a plain sqlite3_file and the code here casts it back.
struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* real; // lives right after this struct
};

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<FaultyFile*>(file)->real;
}

// Decides whether the write or flush now asked for fails, and counts it. With failAt at 3, the
// calls numbered 1 and 2 pass, and 3, 4 and the later ones are refused, because the count keeps
// growing past the limit. While disarmed it returns before counting.
bool refuse()
{
    // Read once, so that one call decides by one limit even if another thread arms or disarms
    // meanwhile.
    const int n = failAt.load();
    if (n <= 0)
        return false;
    if (++writes < n)
        return false;
    failed = true;
    return true;
}

int faultyClose(sqlite3_file* file)
{
    return real(file)->pMethods->xClose(real(file));
}
int faultyRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
// A refused write fails whole: none of its bytes reach the real file.
int faultyWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (refuse())
        return SQLITE_IOERR_WRITE;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
// Truncation is passed on without being counted, so it neither fails nor shifts the number of the
// write that does.
int faultyTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}
int faultySync(sqlite3_file* file, int flags)
{
    if (refuse())
        return SQLITE_IOERR_FSYNC;
    return real(file)->pMethods->xSync(real(file), flags);
}
int faultyFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}
int faultyLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}
int faultyUnlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}
int faultyCheckReservedLock(sqlite3_file* file, int* result)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), result);
}
int faultyFileControl(sqlite3_file* file, int op, void* argument)
{
    return real(file)->pMethods->xFileControl(real(file), op, argument);
}
int faultySectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}
int faultyDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int faultyShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** memory)
{
    return real(file)->pMethods->xShmMap(real(file), page, pageSize, extend, memory);
}
int faultyShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void faultyShmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}
int faultyShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}
int faultyFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    // No memory-mapped reads: every page goes through xRead.
    *pointer = nullptr;
    (void)file;
    (void)offset;
    (void)amount;
    return SQLITE_OK;
}
// Nothing to release, since faultyFetch never hands out a mapped page.
int faultyUnfetch(sqlite3_file*, sqlite3_int64, void*)
{
    return SQLITE_OK;
}

// Version 3 of the table tells SQLite that the shared memory methods, which WAL needs, and the
// fetch pair are present. The entries are positional and must keep the order of
// sqlite3_io_methods.
const sqlite3_io_methods faultyMethods = {
    3,
    faultyClose,
    faultyRead,
    faultyWrite,
    faultyTruncate,
    faultySync,
    faultyFileSize,
    faultyLock,
    faultyUnlock,
    faultyCheckReservedLock,
    faultyFileControl,
    faultySectorSize,
    faultyDeviceCharacteristics,
    faultyShmMap,
    faultyShmLock,
    faultyShmBarrier,
    faultyShmUnmap,
    faultyFetch,
    faultyUnfetch,
};

// Opens the real file in the space behind the wrapper, which SQLite allocates by the szOsFile set
// in install.
int faultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* faulty = reinterpret_cast<FaultyFile*>(file);
    faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
    // Cleared so that pMethods reads as null if the real open fails before setting it.
    std::memset(faulty->real, 0, static_cast<size_t>(realVfs->szOsFile));
    // Only the main database is affected; journals and WAL files keep their flags. Read-write with
    // create (0x2 and 0x4) becomes read-only (0x1), and the other bits stay.
    if (readOnly && (flags & SQLITE_OPEN_MAIN_DB))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int result = realVfs->xOpen(realVfs, name, faulty->real, flags, outFlags);
    // SQLite calls xClose after a failed open too when pMethods is set, so the wrapper gets its
    // table only if the real file has one to forward to.
    faulty->base.pMethods = faulty->real->pMethods ? &faultyMethods : nullptr;
    return result;
}
int faultyDelete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    return realVfs->xDelete(realVfs, name, syncDirectory);
}
int faultyAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return realVfs->xAccess(realVfs, name, flags, result);
}
int faultyFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return realVfs->xFullPathname(realVfs, name, size, out);
}
void* faultyDlOpen(sqlite3_vfs*, const char* name)
{
    return realVfs->xDlOpen(realVfs, name);
}
void faultyDlError(sqlite3_vfs*, int size, char* message)
{
    realVfs->xDlError(realVfs, size, message);
}
void (*faultyDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return realVfs->xDlSym(realVfs, handle, symbol);
}
void faultyDlClose(sqlite3_vfs*, void* handle)
{
    realVfs->xDlClose(realVfs, handle);
}
int faultyRandomness(sqlite3_vfs*, int size, char* out)
{
    return realVfs->xRandomness(realVfs, size, out);
}
int faultySleep(sqlite3_vfs*, int microseconds)
{
    return realVfs->xSleep(realVfs, microseconds);
}
int faultyCurrentTime(sqlite3_vfs*, double* now)
{
    return realVfs->xCurrentTime(realVfs, now);
}
int faultyGetLastError(sqlite3_vfs*, int size, char* out)
{
    return realVfs->xGetLastError(realVfs, size, out);
}
int faultyCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return realVfs->xCurrentTimeInt64(realVfs, now);
}

} // namespace

namespace FaultyDisk {

void install()
{
    // A second run would find faultyVfs as the default and make it forward to itself without end.
    if (realVfs)
        return;
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    faultyVfs = sqlite3_vfs{};
    // Version 2 is the one that adds xCurrentTimeInt64.
    faultyVfs.iVersion = 2;
    // Room for the wrapper and the real file object right behind it, as faultyOpen lays them out.
    faultyVfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + realVfs->szOsFile;
    faultyVfs.mxPathname = realVfs->mxPathname;
    faultyVfs.zName = "faulty";
    faultyVfs.xOpen = faultyOpen;
    faultyVfs.xDelete = faultyDelete;
    faultyVfs.xAccess = faultyAccess;
    faultyVfs.xFullPathname = faultyFullPathname;
    faultyVfs.xDlOpen = faultyDlOpen;
    faultyVfs.xDlError = faultyDlError;
    faultyVfs.xDlSym = faultyDlSym;
    faultyVfs.xDlClose = faultyDlClose;
    faultyVfs.xRandomness = faultyRandomness;
    faultyVfs.xSleep = faultySleep;
    faultyVfs.xCurrentTime = faultyCurrentTime;
    faultyVfs.xGetLastError = faultyGetLastError;
    faultyVfs.xCurrentTimeInt64 = faultyCurrentTimeInt64;
    // The 1 makes it the default, so connections that name no VFS go through it.
    sqlite3_vfs_register(&faultyVfs, 1);
}

// Zero or less leaves writes passing. The counters are cleared before the limit is set, so a
// disarmed disk starts counting from zero. Read-only mode is left as it is.
void failFromWrite(int n)
{
    writes = 0;
    failed = false;
    failAt = n;
}

// Acts in faultyOpen only, so files already open stay writable.
void openReadOnly()
{
    readOnly = true;
}

void disarm()
{
    readOnly = false;
    failAt = 0;
    writes = 0;
    failed = false;
}

// Includes the refused writes.
int writeCount()
{
    return writes;
}

bool hasFailed()
{
    return failed;
}

} // namespace FaultyDisk

#pragma once

#include "StoreError.h"

#include <QString>

#include <map>
#include <memory>

// Keeps a library folder to this process while a store of it is open: two processes handing out row ids from
// counters of their own would overwrite each other's records. The lock is the operating system's lock on the
// folder itself, so it leaves no file behind and ends with the process, however it ends. The stores of one
// process share the lock of their folder (the process keeps its records apart itself).
class LibraryLock {
public:
    // The folder's lock, taken or shared; openElsewhere when another process holds it. A folder that cannot be
    // locked (a file system without locks) gives a lock that holds nothing rather than a library that cannot open.
    static Result<std::shared_ptr<LibraryLock>, StoreError> acquire(const QString& folder);

    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    struct Key {
        quint64 device;
        quint64 inode;
        friend auto operator<=>(const Key&, const Key&) = default;
    };

    LibraryLock(int descriptor, Key key) : m_descriptor(descriptor), m_key(key) { }
    static std::map<Key, std::weak_ptr<LibraryLock>>& held();

    int m_descriptor;
    Key m_key;
};

#include "LibraryLock.h"

#include <QFile>

#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex heldMutex;

} // namespace

std::map<LibraryLock::Key, std::weak_ptr<LibraryLock>>& LibraryLock::held()
{
    static std::map<Key, std::weak_ptr<LibraryLock>> locks;
    return locks;
}

Result<std::shared_ptr<LibraryLock>, StoreError> LibraryLock::acquire(const QString& folder)
{
    // Close-on-exec: a program started from here (a file opened in its application) must not inherit the lock
    // and keep the library closed to the next start of Mervalon.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status { };
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        return std::shared_ptr<LibraryLock>(new LibraryLock(-1, {}));
    }
    const Key key{quint64(status.st_dev), quint64(status.st_ino)};

    const std::lock_guard guard(heldMutex);
    auto& locks = held();
    if (auto shared = locks[key].lock()) {
        ::close(descriptor);
        return shared;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(descriptor);
        return StoreError(StoreError::Code::openElsewhere);
    }
    std::shared_ptr<LibraryLock> made(new LibraryLock(descriptor, key));
    locks[key] = made;
    return made;
}

LibraryLock::~LibraryLock()
{
    if (m_descriptor < 0)
        return;
    const std::lock_guard guard(heldMutex);
    auto& locks = held();
    if (const auto found = locks.find(m_key); found != locks.end() && found->second.expired())
        locks.erase(found);
    // Closing the descriptor releases the lock.
    ::close(m_descriptor);
}

#include "ContentReader.h"

#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ContentReader::ContentReader(const QString& path, qint64 size, const QString& digest)
    : m_file(path), m_digest(digest), m_size(size)
{
}

ContentReader::~ContentReader() = default;

// The look before the open names the common cases; the open itself neither follows a link nor waits on a pipe, and
// what it opened is checked again, so that a swap between the two changes nothing.
bool ContentReader::openRegularFile()
{
    const QFileInfo look(m_file.fileName());
    if (look.isSymLink() || !look.isFile())
        return false;
    const int handle
        = ::open(QFile::encodeName(m_file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat opened = {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)
        || !m_file.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    return true;
}

bool ContentReader::open(OpenMode mode)
{
    if (mode != QIODevice::ReadOnly)
        return false;
    if (!openRegularFile())
        return false;
    restart();
    if (m_file.size() != m_size || (m_size == 0 && Sha256::hex({}) != m_digest)) {
        m_changed = true;
        m_file.close();
        return false;
    }
    m_complete = m_size == 0;
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void ContentReader::close()
{
    m_file.close();
    QIODevice::close();
}

qint64 ContentReader::size() const
{
    return m_size;
}

bool ContentReader::seek(qint64 position)
{
    if (position != 0 || !m_file.seek(0))
        return false;
    restart();
    return QIODevice::seek(0);
}

void ContentReader::restart()
{
    m_hash = std::make_unique<Sha256>();
    m_complete = m_size == 0;
}

qint64 ContentReader::readData(char* data, qint64 maxSize)
{
    if (m_changed)
        return -1;
    const qint64 at = m_file.pos();
    const qint64 wanted = std::max<qint64>(0, std::min(maxSize, m_size - at));
    if (wanted == 0)
        return 0;
    const qint64 read = m_file.read(data, wanted);
    if (read < 0)
        return -1;
    // The file ends before the size it had when it was opened: it was cut meanwhile.
    if (read == 0) {
        m_changed = true;
        return -1;
    }
    m_hash->add(QByteArrayView(data, read));
    if (at + read < m_size)
        return read;
    if (m_hash->hex() != m_digest) {
        m_changed = true;
        return -1;
    }
    m_complete = true;
    return read;
}

qint64 ContentReader::writeData(const char*, qint64)
{
    return -1;
}

#include "ContentReader.h"

#include <algorithm>

ContentReader::ContentReader(const QString& path, qint64 size, const QString& digest)
    : m_file(path), m_digest(digest), m_size(size)
{
}

ContentReader::~ContentReader() = default;

bool ContentReader::open(OpenMode mode)
{
    if (mode != QIODevice::ReadOnly || !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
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

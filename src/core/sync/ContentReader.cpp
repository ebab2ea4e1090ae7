#include "ContentReader.h"

#include <algorithm>

ContentReader::ContentReader(const QString& path) : m_file(path)
{
}

ContentReader::~ContentReader() = default;

bool ContentReader::open(OpenMode mode)
{
    if (mode != QIODevice::ReadOnly || !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_size = m_file.size();
    restart();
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
    if (!m_file.seek(position))
        return false;
    if (position == 0)
        restart();
    return QIODevice::seek(position);
}

void ContentReader::restart()
{
    m_hash = std::make_unique<Sha256>();
    m_hashed = 0;
    m_digest.clear();
    if (m_size == 0)
        m_digest = m_hash->hex();
}

qint64 ContentReader::readData(char* data, qint64 maxSize)
{
    const qint64 at = m_file.pos();
    const qint64 read = m_file.read(data, std::max<qint64>(0, std::min(maxSize, m_size - at)));
    if (read > 0 && at == m_hashed && m_digest.isEmpty()) {
        m_hash->add(QByteArrayView(data, read));
        m_hashed += read;
    }
    if (read >= 0 && m_hashed == m_size && m_digest.isEmpty())
        m_digest = m_hash->hex();
    return read;
}

qint64 ContentReader::writeData(const char*, qint64)
{
    return -1;
}

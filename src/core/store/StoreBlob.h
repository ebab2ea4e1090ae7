#pragma once

#include "TextPool.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <string_view>

// The structured values that a row keeps whole (a document's lines, a party, the local counters), as the store
// writes them in one binary column: little-endian fixed-size numbers, texts as UTF-8 after their length, and nothing
// else, so that every value comes back exactly (a NaN quantity included) and reads fast. A value that does not
// decode completely gives nothing. Each value writes and reads itself with a Writer and a Reader; the texts inside
// values are made in the text pool under columns from 1000 on, apart from those of the tables.
namespace StoreBlob {

inline constexpr quint32 nullText = 0xFFFFFFFF;

class Writer {
public:
    QByteArray bytes;

    void u32(quint32 value) { fixed(qToLittleEndian(value)); }
    void i64(qint64 value) { fixed(qToLittleEndian(value)); }
    void real(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        fixed(qToLittleEndian(bits));
    }
    void text(const QString& value)
    {
        if (value.isNull()) {
            u32(nullText);
            return;
        }
        const QByteArray utf8 = value.toUtf8();
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }

private:
    template <class V> void fixed(V value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
};

class Reader {
public:
    Reader(QByteArrayView bytes, TextPool& pool) : m_bytes(bytes), m_pool(pool) { }

    bool complete() const { return m_ok && m_at == m_bytes.size(); }
    bool ok() const { return m_ok; }

    quint32 u32() { return fixed<quint32>(); }
    qint64 i64() { return fixed<qint64>(); }
    double real()
    {
        const quint64 bits = fixed<quint64>();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString text(int column)
    {
        const quint32 size = u32();
        if (size == nullText || !m_ok)
            return QString();
        if (size > quint64(m_bytes.size() - m_at)) {
            m_ok = false;
            return QString();
        }
        const std::string_view utf8(m_bytes.data() + m_at, size);
        m_at += size;
        const QString made = m_pool.text(column, utf8);
        return made.isNull() ? QString(QLatin1String("")) : made;
    }
    QByteArrayView raw(qsizetype size)
    {
        if (!m_ok || size > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        const QByteArrayView part = m_bytes.sliced(m_at, size);
        m_at += size;
        return part;
    }

private:
    template <class V> V fixed()
    {
        const QByteArrayView part = raw(sizeof(V));
        if (!m_ok)
            return V();
        V value;
        std::memcpy(&value, part.data(), sizeof value);
        return qFromLittleEndian(value);
    }

    QByteArrayView m_bytes;
    TextPool& m_pool;
    qsizetype m_at = 0;
    bool m_ok = true;
};

template <class V> std::optional<V> whenComplete(const Reader& reader, V value)
{
    if (!reader.complete())
        return std::nullopt;
    return value;
}

QByteArray fromCounters(const QMap<QString, qint64>& counters);
std::optional<QMap<QString, qint64>> toCounters(QByteArrayView bytes, TextPool& pool);

} // namespace StoreBlob

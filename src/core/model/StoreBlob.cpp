/*
 * Packs document lines, parties and counters into little-endian bytes and unpacks them, taking
 * texts through a pool. The bytes hold no field names, so each decoder must read the fields in the
 * order and width in which its encoder wrote them. A Reader remembers its first failure and gives
 * zeros or null texts from then on, which lets decoders read straight through and leave the
 * verdict to whenComplete.
 */
#include "StoreBlob.h"

#include "TextPool.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

// Text pool columns of the texts inside values, apart from those of the tables.
constexpr int partyColumn = 1000;
// Parties take 1000 to 1011, one column per field, while all line descriptions share this one.
constexpr int lineColumn = 1100;
constexpr int counterColumn = 1200;
// Written in place of a length, so that a null text comes back null and an empty one, with length
// 0, comes back empty.
constexpr quint32 nullText = 0xFFFFFFFF;

class Writer {
public:
    QByteArray bytes;

    void u32(quint32 value) { fixed(qToLittleEndian(value)); }
    void i64(qint64 value) { fixed(qToLittleEndian(value)); }
    void real(double value)
    {
        // Copies the bit pattern, so the number comes back exactly, without rounding through text.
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
        // The length counts UTF-8 bytes, not characters: "é" is written as 2 followed by two
        // bytes.
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }

private:
    template <class V> void fixed(V value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
};

class Reader {
public:
    Reader(QByteArrayView bytes, TextPool& pool) : m_bytes(bytes), m_pool(pool) { }

    // Leftover bytes count as a failure too, since they mean the data does not have the expected
    // layout.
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
        // A failed u32 gives 0, which would pass for an empty text, so m_ok is tested as well.
        if (size == nullText || !m_ok)
            return QString();
        // Checked before the view is made: with 10 bytes left, a length of 11 fails here and the
        // pool never sees it.
        if (size > quint64(m_bytes.size() - m_at)) {
            m_ok = false;
            return QString();
        }
        const std::string_view utf8(m_bytes.data() + m_at, size);
        m_at += size;
        const QString made = m_pool.text(column, utf8);
        // A null text was already handled above, so a null from the pool stands for an empty one
        // and is made non-null again.
        return made.isNull() ? QString(QLatin1String("")) : made;
    }
    QByteArrayView raw(qsizetype size)
    {
        // A failed read leaves m_at where it was and blocks every later read.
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
        // The part can start at any offset, so it is copied rather than read through a cast
        // pointer that might be misaligned.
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

using PartyField = QString PartyInfo::*;
// This order is the stored layout, and the index of a field also gives its pool column.
const std::array<PartyField, 12> partyFields{&PartyInfo::name, &PartyInfo::company, &PartyInfo::street,
    &PartyInfo::postalCode, &PartyInfo::city, &PartyInfo::country, &PartyInfo::vatNumber, &PartyInfo::email,
    &PartyInfo::phone, &PartyInfo::iban, &PartyInfo::bic, &PartyInfo::website};

} // namespace

namespace StoreBlob {

QByteArray fromLines(const QList<DocumentLine>& lines)
{
    Writer out;
    out.u32(quint32(lines.size()));
    for (const DocumentLine& line : lines) {
        // Sixteen bytes with no length before them, matched by raw(16) in toLines. A line with an
        // empty description takes 16 + 4 + 4 * 8 = 52 bytes.
        out.bytes.append(line.id.toRfc4122());
        out.text(line.description);
        out.real(line.quantity);
        out.i64(line.unitCents);
        out.real(line.vatRate);
        out.real(line.discountPercent);
    }
    return out.bytes;
}

std::optional<QList<DocumentLine>> toLines(QByteArrayView bytes, TextPool& pool)
{
    Reader in(bytes, pool);
    const quint32 count = in.u32();
    QList<DocumentLine> lines;
    // Testing ok() ends the loop at the first failed line, however large the count read from the
    // bytes. That partial line is still appended, but whenComplete then discards the whole list.
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        DocumentLine line;
        line.id = QUuid::fromRfc4122(in.raw(16));
        line.description = in.text(lineColumn);
        line.quantity = in.real();
        line.unitCents = in.i64();
        line.vatRate = in.real();
        line.discountPercent = in.real();
        lines.append(line);
    }
    return whenComplete(in, lines);
}

QByteArray fromParty(const PartyInfo& party)
{
    Writer out;
    for (const PartyField field : partyFields)
        out.text(party.*field);
    return out.bytes;
}

std::optional<PartyInfo> toParty(QByteArrayView bytes, TextPool& pool)
{
    Reader in(bytes, pool);
    PartyInfo party;
    for (size_t i = 0; i < partyFields.size(); ++i)
        party.*partyFields[i] = in.text(partyColumn + int(i));
    return whenComplete(in, party);
}

QByteArray fromCounters(const QMap<QString, qint64>& counters)
{
    Writer out;
    out.u32(quint32(counters.size()));
    // QMap iterates in key order, so equal maps give equal bytes.
    for (auto it = counters.begin(); it != counters.end(); ++it) {
        out.text(it.key());
        out.i64(it.value());
    }
    return out.bytes;
}

std::optional<QMap<QString, qint64>> toCounters(QByteArrayView bytes, TextPool& pool)
{
    Reader in(bytes, pool);
    const quint32 count = in.u32();
    QMap<QString, qint64> counters;
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        const QString key = in.text(counterColumn);
        // The key is read in its own statement because C++ leaves the order of argument evaluation
        // open, and the key comes first in the bytes. A repeated key keeps its last value.
        counters.insert(key, in.i64());
    }
    return whenComplete(in, counters);
}

} // namespace StoreBlob

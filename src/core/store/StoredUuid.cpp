/*
 * Packs a canonical UUID into 16 bytes and spells it out again. Both ways in, the constructor and
 * fromUtf8(), go through parseUuid(); for other text the constructor keeps the text itself, while
 * fromUtf8() gives nothing.
 */
#include "StoredUuid.h"

#include "HexDigits.h"

namespace {

constexpr int uuidLength = 36;
constexpr std::array<int, 4> dashes{8, 13, 18, 23};

constexpr HexDigits uuidDigit('A');

// The bytes of a UUID written in upper case with its four dashes; false for any other text, lower case included, so
// that the text made back from the bytes is always the one given.
template <class Chars> bool parseUuid(const Chars& chars, std::array<unsigned char, 16>& bytes)
{
    if (chars.size() != uuidLength)
        return false;
    for (const int dash : dashes) {
        if (chars[dash] != '-')
            return false;
    }
    // Gathers the bits of all digits, so that one test of bit 0x10 at the end finds a bad one
    // anywhere. By then bytes may be partly filled with nonsense, so callers use it only on true.
    unsigned invalid = 0;
    size_t next = 0;
    for (int i = 0; i < uuidLength;) {
        if (i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3]) {
            ++i;
            continue;
        }
        // The groups between dashes have even lengths, so i + 1 never meets a dash or the end.
        // "3F" gives 3 << 4 | 15, which is 0x3F.
        const unsigned high = uuidDigit(chars[i]);
        const unsigned low = uuidDigit(chars[i + 1]);
        invalid |= high | low;
        bytes[next++] = static_cast<unsigned char>(high << 4 | low);
        i += 2;
    }
    return (invalid & 0x10) == 0;
}

} // namespace

StoredUuid::StoredUuid(const QString& text)
{
    Bytes bytes;
    if (parseUuid(QStringView(text), bytes))
        m_value.setBytes(bytes);
    else
        m_value.setText(text);
}

std::optional<StoredUuid> StoredUuid::fromUtf8(std::string_view utf8)
{
    Bytes bytes;
    if (!parseUuid(utf8, bytes))
        return std::nullopt;
    StoredUuid made;
    made.m_value.setBytes(bytes);
    return made;
}

QString StoredUuid::text() const
{
    const Bytes* held = m_value.bytes();
    if (!held)
        return m_value.text();
    static constexpr char digits[] = "0123456789ABCDEF";
    const Bytes& bytes = *held;
    QString text(uuidLength, Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Bytes 4, 6, 8 and 10 start at text positions 8, 13, 18 and 23, once the dashes are in.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = QLatin1Char('-');
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0xF]);
    }
    return text;
}

bool StoredUuid::isEmpty() const
{
    return !m_value.bytes() && m_value.text().isEmpty();
}

#include "DigestText.h"

#include "HexDigits.h"

#include <QHash>

namespace {

constexpr int hexLength = 64;

constexpr HexDigits digitValue('a');

// The bytes of a lower-case hexadecimal digest; false for any other text, upper case included, so that the text
// made back from the bytes is always the one given. Stores read hundreds of thousands of these: no branch per digit.
template <class Chars> bool parse(const Chars& chars, std::array<unsigned char, 32>& bytes)
{
    if (chars.size() != hexLength)
        return false;
    unsigned invalid = 0;
    for (int i = 0; i < hexLength; i += 2) {
        const unsigned high = digitValue(chars[i]);
        const unsigned low = digitValue(chars[i + 1]);
        invalid |= high | low;
        bytes[size_t(i / 2)] = static_cast<unsigned char>(high << 4 | low);
    }
    return (invalid & 0x10) == 0;
}

} // namespace

DigestText::DigestText(const QString& text)
{
    Bytes bytes;
    if (parse(QStringView(text), bytes))
        m_value.setBytes(bytes);
    else
        m_value.setText(text);
}

DigestText DigestText::fromUtf8(std::string_view utf8)
{
    DigestText made;
    Bytes bytes;
    if (parse(utf8, bytes))
        made.m_value.setBytes(bytes);
    else
        made.m_value.setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return made;
}

QString DigestText::text() const
{
    const Bytes* held = m_value.bytes();
    if (!held)
        return m_value.text();
    static constexpr char digits[] = "0123456789abcdef";
    const Bytes& bytes = *held;
    QString text(hexLength, Qt::Uninitialized);
    QChar* out = text.data();
    for (const unsigned char byte : bytes) {
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0xF]);
    }
    return text;
}

bool DigestText::isEmpty() const
{
    return !m_value.bytes() && m_value.text().isEmpty();
}

quint64 DigestText::hash() const
{
    const Bytes* held = m_value.bytes();
    if (!held)
        return qHash(m_value.text());
    const Bytes& bytes = *held;
    quint64 prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | bytes[i];
    return prefix;
}

/*
 * Holds a text as 32 bytes when it is a 64-character lower-case hexadecimal digest, and as the
 * plain text otherwise. Both ways of making one try the same parser first, and text() writes the
 * bytes back as the characters they came from.
 */
#include "DigestText.h"

namespace {

constexpr int hexLength = 64;

char32_t code(QChar c) { return c.unicode(); }
// Passing through unsigned char keeps UTF-8 bytes above 127 positive where char is signed.
char32_t code(char c) { return static_cast<unsigned char>(c); }

int nibble(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    return -1;
}

// The bytes of a lower-case hexadecimal digest; false for any other text, upper case included, so that the text
// made back from the bytes is always the one given.
template <class Chars> bool parse(const Chars& chars, std::array<unsigned char, 32>& bytes)
{
    if (chars.size() != hexLength)
        return false;
    for (int i = 0; i < hexLength; i += 2) {
        const int high = nibble(code(chars[i]));
        const int low = nibble(code(chars[i + 1]));
        if (high < 0 || low < 0)
            return false;
        // The first character is the high half: "a3" gives 10 and 3, so 10 × 16 + 3 = 163.
        bytes[size_t(i / 2)] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

} // namespace

DigestText::DigestText(const QString& text)
{
    Bytes bytes;
    // A failed parse may leave the bytes partly filled, so they are kept only on success.
    if (parse(QStringView(text), bytes))
        m_value = bytes;
    else
        m_value = text;
}

DigestText DigestText::fromUtf8(std::string_view utf8)
{
    DigestText made;
    Bytes bytes;
    if (parse(utf8, bytes))
        made.m_value = bytes;
    else
        made.m_value = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return made;
}

QString DigestText::text() const
{
    if (const auto* text = std::get_if<QString>(&m_value))
        return *text;
    static constexpr char digits[] = "0123456789abcdef";
    const auto& bytes = std::get<Bytes>(m_value);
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
    // The byte form stands for 64 characters, so only a held text can be empty.
    const auto* text = std::get_if<QString>(&m_value);
    return text && text->isEmpty();
}

#pragma once

#include <QChar>

#include <array>

// The values of the hexadecimal digits of one case, for stores that read hundreds of thousands of identities and
// digests: no branch per digit. Any other character, the digits of the other case included, is worth 0x10.
class HexDigits {
public:
    // letterA is 'a' for lower-case digits, 'A' for upper-case ones.
    explicit constexpr HexDigits(char letterA)
    {
        m_values.fill(0x10);
        for (int c = '0'; c <= '9'; ++c)
            m_values[size_t(c)] = static_cast<unsigned char>(c - '0');
        for (int c = 0; c < 6; ++c)
            m_values[size_t(letterA + c)] = static_cast<unsigned char>(10 + c);
    }

    constexpr unsigned operator()(char c) const { return m_values[static_cast<unsigned char>(c)]; }
    constexpr unsigned operator()(QChar c) const { return c.unicode() < 256 ? m_values[c.unicode()] : 0x10; }

private:
    std::array<unsigned char, 256> m_values{};
};

#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <string_view>
#include <variant>

// A stored text that is most often a SHA-256 digest in lower-case hexadecimal (a file's content, the state last
// exchanged with the server). Such a text is held as its 32 bytes, which saves an allocation and a hundred bytes
// for each of the hundreds of thousands of records a busy library holds; any other text is held as it is. text()
// always gives back exactly the text that was given.
class DigestText {
public:
    DigestText() = default;
    explicit DigestText(const QString& text);
    static DigestText fromUtf8(std::string_view utf8);

    QString text() const;
    bool isEmpty() const;
    // Equal digests give equal numbers: a digest's first eight bytes, any other text's qHash.
    quint64 hash() const;

    friend bool operator==(const DigestText&, const DigestText&) = default;

private:
    using Bytes = std::array<unsigned char, 32>;

    std::variant<QString, Bytes> m_value;
};

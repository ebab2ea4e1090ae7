#pragma once

#include "PackedText.h"

#include <QString>
#include <QtGlobal>

#include <string_view>

// A stored text that is most often a SHA-256 digest in lower-case hexadecimal (a file's content, the state last
// exchanged with the server). Such a text is held as its 32 bytes, which saves an allocation and a hundred bytes
// for each of the hundreds of thousands of records a busy library holds; any other text is held as it is, on the
// heap. text() always gives back exactly the text that was given.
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
    using Bytes = PackedText<32>::Bytes;

    PackedText<32> m_value;
};

#pragma once

#include "PackedText.h"

#include <QString>

#include <optional>
#include <string_view>

// A stored text that is most often a UUID in its canonical form, upper case, 8-4-4-4-12 (every record has one).
// Such a text is held as its 16 bytes, which saves an allocation and about a hundred bytes for each of the hundreds
// of thousands of records a busy library holds; any other text, a lower-case one included, is held as it is, on
// the heap. text() always gives back exactly the text that was given.
class StoredUuid {
public:
    StoredUuid() = default;
    explicit StoredUuid(const QString& text);
    // Nothing when the text is not a canonical UUID.
    static std::optional<StoredUuid> fromUtf8(std::string_view utf8);

    QString text() const;
    bool isEmpty() const;

    friend bool operator==(const StoredUuid&, const StoredUuid&) = default;

private:
    using Bytes = PackedText<16>::Bytes;

    PackedText<16> m_value;
};

#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <string_view>

// A stored text that is most often short, such as a file's name. When its UTF-8 form fits in the 23 bytes the
// record holds it in, it is kept there: the hundreds of thousands of files of a busy library then make no
// allocation for it, where a QString beside its bytes took one of about seventy bytes each. A longer text is held as
// it is, on the heap, and a null text takes no heap at all. It is aligned on single bytes, so that a record packs it
// beside its other small members.
//
// text() gives back exactly the text that was given, null or empty alike, made each time it is read.
class ShortText {
public:
    static constexpr std::size_t inlineBytes = 23;

    ShortText() = default;
    explicit ShortText(const QString& text);
    // A text read from the store: kept as those bytes when they fit, read as QString::fromUtf8 reads them.
    static ShortText fromUtf8(std::string_view utf8);

    ShortText(const ShortText& other);
    ShortText(ShortText&& other) noexcept;
    ShortText& operator=(const ShortText& other);
    ShortText& operator=(ShortText&& other) noexcept;
    ~ShortText();

    QString text() const;
    // Whether text() equals the given text (a null text equals an empty one, as QString compares), without making
    // the text when it is kept in ASCII.
    bool equals(QStringView text) const;

    // As QString compares: a null text equals an empty one.
    friend bool operator==(const ShortText& a, const ShortText& b);

private:
    // m_form holds the length of a text kept in m_bytes, or one of these.
    static constexpr unsigned char nullForm = 0xFE;
    static constexpr unsigned char heldForm = 0xFF;
    static_assert(inlineBytes < nullForm && inlineBytes >= sizeof(QString*));

    bool isInline() const { return m_form <= inlineBytes; }
    std::string_view inlineUtf8() const { return std::string_view(m_bytes.data(), m_form); }
    QString* held() const;
    void place(std::string_view utf8);
    void hold(const QString& text);
    void clear();
    void copyFrom(const ShortText& other);

    std::array<char, inlineBytes> m_bytes{};
    unsigned char m_form = nullForm;
};

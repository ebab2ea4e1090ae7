/*
 * Keeps a text either as UTF-8 bytes inside the object or as a heap QString whose pointer lies in
 * those same bytes, with m_form telling which. Construction from a QString and fromUtf8() choose
 * between place() and hold(); text() and the comparisons look at m_form before they interpret
 * m_bytes. Each held QString has one owner: copies allocate their own, moves hand the pointer
 * over, and clear() deletes it.
 */
#include "ShortText.h"

#include <QByteArray>

#include <cstring>

namespace {

bool isAscii(std::string_view utf8)
{
    for (const char byte : utf8) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

ShortText::ShortText(const QString& text)
{
    if (text.isNull())
        return;
    // A UTF-16 text never has more units than its UTF-8 form has bytes. One that is not valid UTF-16 (a lone
    // surrogate) would not come back the same from UTF-8: it stays as it is.
    if (size_t(text.size()) <= inlineBytes && QStringView(text).isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        // Units are not bytes: 23 letters é pass the check above but take 46 bytes, so they go to
        // hold().
        if (size_t(utf8.size()) <= inlineBytes) {
            place(std::string_view(utf8.constData(), size_t(utf8.size())));
            return;
        }
    }
    hold(text);
}

ShortText ShortText::fromUtf8(std::string_view utf8)
{
    ShortText made;
    if (utf8.size() <= inlineBytes)
        made.place(utf8);
    else
        made.hold(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return made;
}

ShortText::ShortText(const ShortText& other)
{
    copyFrom(other);
}

ShortText::ShortText(ShortText&& other) noexcept : m_bytes(other.m_bytes), m_form(other.m_form)
{
    // A held pointer is now in both objects; without this, both destructors would delete the same
    // QString.
    other.m_form = nullForm;
}

ShortText& ShortText::operator=(const ShortText& other)
{
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

ShortText& ShortText::operator=(ShortText&& other) noexcept
{
    if (this != &other) {
        clear();
        m_bytes = other.m_bytes;
        m_form = other.m_form;
        other.m_form = nullForm;
    }
    return *this;
}

ShortText::~ShortText()
{
    clear();
}

QString ShortText::text() const
{
    if (isInline()) {
        // An empty text kept here is empty, not null: the data pointer is never null.
        return QString::fromUtf8(m_bytes.data(), qsizetype(m_form));
    }
    return m_form == heldForm ? *held() : QString();
}

bool ShortText::equals(QStringView text) const
{
    if (m_form == nullForm)
        return text.isEmpty();
    if (m_form == heldForm)
        return *held() == text;
    const std::string_view utf8 = inlineUtf8();
    if (!isAscii(utf8))
        return this->text() == text;
    // ASCII has one byte per UTF-16 unit, so sizes and then units compare directly.
    if (size_t(text.size()) != utf8.size())
        return false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (text[qsizetype(i)].unicode() != static_cast<unsigned char>(utf8[i]))
            return false;
    }
    return true;
}

bool operator==(const ShortText& a, const ShortText& b)
{
    if (a.isInline() && b.isInline() && a.inlineUtf8() == b.inlineUtf8())
        return true;
    // Texts stored differently can still be equal: null against empty, or malformed bytes that
    // decode to the same replacement characters.
    return a.text() == b.text();
}

QString* ShortText::held() const
{
    QString* text = nullptr;
    std::memcpy(&text, m_bytes.data(), sizeof text);
    return text;
}

void ShortText::place(std::string_view utf8)
{
    clear();
    if (!utf8.empty())
        std::memcpy(m_bytes.data(), utf8.data(), utf8.size());
    m_form = static_cast<unsigned char>(utf8.size());
}

void ShortText::hold(const QString& text)
{
    // Clearing before the allocation leaves a null text, not a deleted pointer, if new throws.
    clear();
    QString* const held = new QString(text);
    std::memcpy(m_bytes.data(), &held, sizeof held);
    m_form = heldForm;
}

void ShortText::clear()
{
    if (m_form == heldForm)
        delete held();
    m_form = nullForm;
}

// Expects an object that holds no heap text: the else branch overwrites m_bytes and would leak the
// pointer.
void ShortText::copyFrom(const ShortText& other)
{
    if (other.m_form == heldForm) {
        hold(*other.held());
    } else {
        m_bytes = other.m_bytes;
        m_form = other.m_form;
    }
}

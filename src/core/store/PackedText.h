#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstring>

// A stored text held in the Size bytes of its usual form (a digest, a uuid) when it has that form, else as a text of
// its own on the heap; a null text takes no heap at all. It is aligned on single bytes, so that a record packs it
// beside its other small members: the hundreds of thousands of records of a busy library each hold a few of these,
// and a QString beside its bytes would pad every one of them to 40 bytes or more.
//
// The text form keeps its text exactly as it was given, null or empty alike.
template <std::size_t Size> class PackedText {
public:
    using Bytes = std::array<unsigned char, Size>;

    PackedText() = default;
    PackedText(const PackedText& other) { copyFrom(other); }
    PackedText(PackedText&& other) noexcept : m_bytes(other.m_bytes), m_form(other.m_form)
    {
        other.m_form = Form::null;
    }
    PackedText& operator=(const PackedText& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    PackedText& operator=(PackedText&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_bytes = other.m_bytes;
            m_form = other.m_form;
            other.m_form = Form::null;
        }
        return *this;
    }
    ~PackedText() { clear(); }

    void setBytes(const Bytes& bytes)
    {
        clear();
        m_bytes = bytes;
        m_form = Form::bytes;
    }
    void setText(const QString& text)
    {
        clear();
        if (text.isNull())
            return;
        QString* const held = new QString(text);
        std::memcpy(m_bytes.data(), &held, sizeof held);
        m_form = Form::text;
    }

    // The bytes when the text has the usual form, else nothing.
    const Bytes* bytes() const { return m_form == Form::bytes ? &m_bytes : nullptr; }
    // The text when it has not the usual form.
    QString text() const { return m_form == Form::text ? *held() : QString(); }

    friend bool operator==(const PackedText& a, const PackedText& b)
    {
        if (a.m_form == Form::bytes || b.m_form == Form::bytes)
            return a.m_form == b.m_form && a.m_bytes == b.m_bytes;
        // As QString compares: a null text equals an empty one.
        return a.text() == b.text();
    }

private:
    enum class Form : unsigned char { null, text, bytes };
    static_assert(Size >= sizeof(QString*));

    QString* held() const
    {
        QString* text = nullptr;
        std::memcpy(&text, m_bytes.data(), sizeof text);
        return text;
    }
    void clear()
    {
        if (m_form == Form::text)
            delete held();
        m_form = Form::null;
    }
    void copyFrom(const PackedText& other)
    {
        if (other.m_form == Form::text) {
            setText(*other.held());
        } else {
            m_bytes = other.m_bytes;
            m_form = other.m_form;
        }
    }

    Bytes m_bytes{};
    Form m_form = Form::null;
};

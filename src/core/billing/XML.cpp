/*
 * Writes indented XML into one growing text. open() and close() move the depth that indents each
 * line, and leaf() writes a whole element on one line. Values pass through a filter that escapes
 * markup and drops disallowed characters, while element and attribute names are written as given.
 * Nothing checks the nesting, so each open() needs a close() with the same name, innermost first.
 */
#include "XML.h"

namespace {

// Appends the value without the characters XML 1.0 does not allow; a character for which entity() gives a text is
// replaced by it. A surrogate is allowed only as half of a pair.
template <typename Entity> void appendFiltered(QString& out, QStringView value, Entity entity)
{
    const qsizetype size = value.size();
    // Start of the stretch not yet copied. Ordinary characters only extend it and are appended
    // together: "a&b" gives "a", then "&amp;", then "b".
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.append(value.sliced(runStart, end - runStart));
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = value[i].unicode();
        if (c >= 0x20 && c < 0xD800) {
            if (const char* replacement = entity(c)) {
                flush(i);
                out.append(QLatin1String(replacement));
                runStart = i + 1;
            }
            continue;
        }
        // A valid pair stays in the stretch and both halves are stepped over; a lone half falls
        // through to the removal below.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(value[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        // Copies what precedes the disallowed character, then restarts just after it, which drops
        // it.
        flush(i);
        runStart = i + 1;
    }
    flush(size);
}

const char* markupEntity(char16_t c)
{
    switch (c) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'"':
        return "&quot;";
    default:
        return nullptr;
    }
}

const char* noEntity(char16_t)
{
    return nullptr;
}

} // namespace

void XML::appendEscaped(QString& out, const QString& value)
{
    appendFiltered(out, value, markupEntity);
}

QString XML::escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    appendEscaped(out, value);
    return out;
}

QString XML::allowed(const QString& value)
{
    QString out;
    out.reserve(value.size());
    appendFiltered(out, value, noEntity);
    // Without entities the filter can only remove, so an equal length means nothing changed.
    return out.size() == value.size() ? value : out;
}

QString XML::euros(qint64 cents)
{
    // Unsigned, so that the most negative amount has a magnitude too.
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    const quint64 fraction = magnitude % 100;
    QString out;
    out.reserve(24);
    // The sign is written apart because the whole euros may be 0: -5 cents gives "-0.05", and
    // -123456 gives "-1234.56".
    if (cents < 0)
        out.append(u'-');
    out.append(QString::number(magnitude / 100));
    out.append(u'.');
    out.append(QChar(u'0' + static_cast<char16_t>(fraction / 10)));
    out.append(QChar(u'0' + static_cast<char16_t>(fraction % 10)));
    return out;
}

void XML::indent()
{
    for (int level = 0; level < depth; ++level)
        text.append(QLatin1String("  "));
}

QString XML::attributes(const Attributes& attributes)
{
    QString out;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        out.append(u' ');
        out.append(it.key());
        out.append(QLatin1String("=\""));
        appendEscaped(out, it.value());
        out.append(u'"');
    }
    return out;
}

void XML::open(const QString& name, const Attributes& attributes)
{
    indent();
    text.append(u'<');
    text.append(name);
    // The qualified name is needed, as the parameter hides the member function of the same name.
    if (!attributes.isEmpty())
        text.append(XML::attributes(attributes));
    text.append(QLatin1String(">\n"));
    ++depth;
}

void XML::leaf(const QString& name, const QString& value, const Attributes& attributes)
{
    indent();
    text.append(u'<');
    text.append(name);
    if (!attributes.isEmpty())
        text.append(XML::attributes(attributes));
    text.append(u'>');
    appendEscaped(text, value);
    text.append(QLatin1String("</"));
    text.append(name);
    text.append(QLatin1String(">\n"));
}

void XML::close(const QString& name)
{
    // Lowered before indenting, so that the closing tag lines up with its opening one.
    --depth;
    indent();
    text.append(QLatin1String("</"));
    text.append(name);
    text.append(QLatin1String(">\n"));
}

void XML::money(const QString& name, qint64 cents)
{
    leaf(name, euros(cents), {{QStringLiteral("currencyID"), QStringLiteral("EUR")}});
}

/*
 * Builds JSON text by hand and reads fields back strictly. An ObjectWriter turns each value into
 * finished JSON as it is added, nested objects and arrays through writers of their own, and
 * bytes() sorts the members and joins them. A value that cannot be written marks its writer
 * invalid, and the mark climbs to the outermost object. hash runs over such bytes, so a change to
 * an escape, number or date form changes the hash of records that did not change.
 */
#include "SyncCoding.h"

#include "platform/JsonRead.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace SyncCoding {

namespace {

QByteArray numberText(double value)
{
    // to_chars gives the shortest digits that read back as the same double, whatever the locale:
    // 2.0 becomes 2. The longest take 24 characters, as in -2.2250738585072014e-308, so the buffer
    // always suffices.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(written.ptr - buffer));
}

} // namespace

QByteArray quoted(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        // Where char is signed, the bytes of a non-ASCII character are negative and would pass the
        // test below 0x20. As unsigned they are 0x80 or more and are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

QString dateText(const QDateTime& date)
{
    // A record always has its dates; an unset one is written as the epoch rather than stopping every push.
    const QDateTime utc = date.isValid() ? date.toUTC() : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // The fraction is dropped, not rounded: 14:03:07.900 gives 14:03:07Z.
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDate(const QString& text)
{
    // Qt's ISO parser also takes a text without a zone and reads it as local time, so the pattern
    // asks for the zone first.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks only the shape: 2025-02-30T00:00:00Z matches it and is turned down here.
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

void ObjectWriter::put(const QString& key, QByteArray value)
{
    // The value must already be finished JSON, since bytes() copies it without escaping.
    m_members.append({key, std::move(value)});
}

void ObjectWriter::text(const QString& key, const QString& value)
{
    put(key, quoted(value));
}

void ObjectWriter::integer(const QString& key, qint64 value)
{
    put(key, QByteArray::number(value));
}

void ObjectWriter::number(const QString& key, double value)
{
    if (!std::isfinite(value)) {
        m_valid = false;
        return;
    }
    put(key, numberText(value));
}

void ObjectWriter::boolean(const QString& key, bool value)
{
    put(key, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

void ObjectWriter::date(const QString& key, const QDateTime& value)
{
    put(key, quoted(dateText(value)));
}

void ObjectWriter::object(const QString& key, const std::function<void(ObjectWriter&)>& fill)
{
    ObjectWriter inner;
    // fill runs before this call returns, so it may capture the caller's locals by reference.
    fill(inner);
    if (!inner.isValid()) {
        m_valid = false;
        return;
    }
    put(key, inner.bytes());
}

void ObjectWriter::array(const QString& key, qsizetype count, const std::function<void(qsizetype, ObjectWriter&)>& fill)
{
    // Elements keep their index order, and a count of zero gives []. One invalid element drops the
    // whole array and invalidates this writer.
    QByteArray out = "[";
    for (qsizetype i = 0; i < count; ++i) {
        ObjectWriter inner;
        fill(i, inner);
        if (!inner.isValid()) {
            m_valid = false;
            return;
        }
        if (i > 0)
            out += ',';
        out += inner.bytes();
    }
    out += ']';
    put(key, out);
}

QByteArray ObjectWriter::bytes() const
{
    if (!m_valid)
        return {};
    auto members = m_members;
    // Keys compare by UTF-16 code unit, not by locale, so the order is the same on every machine:
    // "B" comes before "a".
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first)
            out += ',';
        first = false;
        out += quoted(key);
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}

QString hash(const std::optional<QString>& parent, const QByteArray& payload)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (parent)
        digest.addData(parent->toUtf8());
    // The bar is added without a parent too: parent "ab" and payload {} digest as ab|{}, no parent
    // as |{}.
    digest.addData(QByteArrayView("|"));
    digest.addData(payload);
    return QString::fromLatin1(digest.result().toHex());
}

namespace Read {

std::optional<QString> text(const QJsonObject& object, const QString& key)
{
    return JsonRead::string(object, key);
}

std::optional<qint64> integer(const QJsonObject& object, const QString& key)
{
    return JsonRead::integer(object, key);
}

std::optional<double> number(const QJsonObject& object, const QString& key)
{
    return JsonRead::number(object, key);
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key)
{
    return JsonRead::boolean(object, key);
}

std::optional<QDateTime> date(const QJsonObject& object, const QString& key)
{
    const auto value = JsonRead::string(object, key);
    return value ? parseDate(*value) : std::nullopt;
}

namespace {

// Keeps three outcomes apart: a missing or null key gives a present outer value with an empty
// inner one, a readable value fills both, and a value the reader turns down leaves the outer one
// empty.
template <class T, class Reader>
std::optional<std::optional<T>> optionalOf(const QJsonObject& object, const QString& key, Reader reader)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<T>();
    const std::optional<T> read = reader(object, key);
    if (!read)
        return std::nullopt;
    return read;
}

} // namespace

std::optional<std::optional<QString>> optionalText(const QJsonObject& object, const QString& key)
{
    return optionalOf<QString>(object, key, text);
}

std::optional<std::optional<qint64>> optionalInteger(const QJsonObject& object, const QString& key)
{
    return optionalOf<qint64>(object, key, integer);
}

std::optional<std::optional<double>> optionalNumber(const QJsonObject& object, const QString& key)
{
    return optionalOf<double>(object, key, number);
}

std::optional<std::optional<QDateTime>> optionalDate(const QJsonObject& object, const QString& key)
{
    return optionalOf<QDateTime>(object, key, date);
}

bool isDigest(const QString& text, bool emptyAllowed)
{
    if (text.isEmpty())
        return emptyAllowed;
    // SHA-256 gives 32 bytes, hence 64 digits. Upper case is refused, so equal digests are always
    // equal texts.
    if (text.size() != 64)
        return false;
    return std::all_of(
        text.begin(), text.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace Read

} // namespace SyncCoding

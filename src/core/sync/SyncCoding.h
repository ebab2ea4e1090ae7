#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The one JSON writer and reader of the records exchanged with the server, and the record hash kept in syncedHash.
//
// The writer gives the same bytes for the same values on every run: keys sorted at every level, no white space,
// texts with "/" written as "\/", dates in UTC to the whole second ("2025-03-05T14:03:07Z"), integers in decimal,
// other numbers in their shortest exact form. A number that is not finite cannot be written.
namespace SyncCoding {

// Builds one JSON object; the keys may be given in any order.
class ObjectWriter {
public:
    void text(const QString& key, const QString& value);
    void integer(const QString& key, qint64 value);
    void number(const QString& key, double value);
    void boolean(const QString& key, bool value);
    void date(const QString& key, const QDateTime& value);
    void object(const QString& key, const std::function<void(ObjectWriter&)>& fill);
    void array(const QString& key, qsizetype count, const std::function<void(qsizetype, ObjectWriter&)>& fill);

    // False once a value could not be written.
    bool isValid() const { return m_valid; }
    // The object's bytes; empty when it is not valid.
    QByteArray bytes() const;

private:
    void put(const QString& key, QByteArray value);

    QList<std::pair<QString, QByteArray>> m_members;
    bool m_valid = true;
};

// A JSON string with this coder's escapes.
QByteArray quoted(const QString& text);
// The date's text: UTC, whole seconds, "Z".
QString dateText(const QDateTime& date);
// Reads a date written as an ISO 8601 date-time with a zone ("Z" or an offset); nothing otherwise.
std::optional<QDateTime> parseDate(const QString& text);

// The bytes of one payload, or nothing when it cannot be written.
template <class Payload> std::optional<QByteArray> encode(const Payload& payload)
{
    ObjectWriter writer;
    payload.write(writer);
    if (!writer.isValid())
        return std::nullopt;
    return writer.bytes();
}

// Reads a payload from a JSON value; nothing when the value is not an object of the payload's shape.
template <class Payload> std::optional<Payload> decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return Payload::read(value.toObject());
}

// SHA-256 over the parent's UTF-8 bytes (none for no parent), "|" and the payload, in lower-case hexadecimal.
QString hash(const std::optional<QString>& parent, const QByteArray& payload);

// Strict readers of a payload's fields: nothing when the key is missing, null or of another type.
namespace Read {
std::optional<QString> text(const QJsonObject& object, const QString& key);
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
std::optional<double> number(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
std::optional<QDateTime> date(const QJsonObject& object, const QString& key);
// An optional field: present and readable, or absent (missing or null). The outer nothing means a value of the
// wrong type, which fails the whole payload.
std::optional<std::optional<QString>> optionalText(const QJsonObject& object, const QString& key);
std::optional<std::optional<qint64>> optionalInteger(const QJsonObject& object, const QString& key);
std::optional<std::optional<double>> optionalNumber(const QJsonObject& object, const QString& key);
std::optional<std::optional<QDateTime>> optionalDate(const QJsonObject& object, const QString& key);
// 64 lower-case hexadecimal characters (or the empty text when allowed).
bool isDigest(const QString& text, bool emptyAllowed = false);
} // namespace Read

} // namespace SyncCoding

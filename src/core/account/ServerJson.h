#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The coding rules of the account server's records. A required member must be present, not null and of its type; an
// optional one may be absent or null (both read as no value) but never of another type. Each reader returns false
// when the member breaks its rule, and the record that holds it then fails as a whole.
namespace ServerJson {

// The body as one JSON object; nothing when it is not JSON or not an object.
std::optional<QJsonObject> object(const QByteArray& body);

// Compact UTF-8 JSON of an object.
QByteArray bytes(const QJsonObject& object);

bool read(const QJsonValue& value, QString& out);
bool read(const QJsonValue& value, qint64& out);
bool read(const QJsonValue& value, bool& out);
bool read(const QJsonValue& value, double& out);
bool read(const QJsonValue& value, QStringList& out); // a list whose every element is a text
bool read(const QJsonValue& value, QMap<QString, QString>& out); // an object whose every value is a text

template <typename T> bool required(const QJsonObject& object, const char* key, T& out)
{
    return read(object.value(QLatin1StringView(key)), out);
}

template <typename T> bool optional(const QJsonObject& object, const char* key, std::optional<T>& out)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    out.reset();
    if (value.isUndefined() || value.isNull())
        return true;
    T read_{};
    if (!read(value, read_))
        return false;
    out = std::move(read_);
    return true;
}

// Members that are records of their own, read by the record's fromJson.
template <typename T> bool requiredRecord(const QJsonObject& object, const char* key, T& out)
{
    auto record = T::fromJson(object.value(QLatin1StringView(key)));
    if (!record)
        return false;
    out = std::move(*record);
    return true;
}

template <typename T> bool optionalRecord(const QJsonObject& object, const char* key, std::optional<T>& out)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    out.reset();
    if (value.isUndefined() || value.isNull())
        return true;
    out = T::fromJson(value);
    return out.has_value();
}

template <typename T> bool requiredList(const QJsonObject& object, const char* key, QList<T>& out)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isArray())
        return false;
    QList<T> list;
    for (const QJsonValue& element : value.toArray()) {
        auto record = T::fromJson(element);
        if (!record)
            return false;
        list.append(std::move(*record));
    }
    out = std::move(list);
    return true;
}

// Writes an optional member only when it has a value.
template <typename T> void insertOptional(QJsonObject& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object.insert(QLatin1StringView(key), *value);
}

QJsonObject toObject(const QMap<QString, QString>& map);

} // namespace ServerJson

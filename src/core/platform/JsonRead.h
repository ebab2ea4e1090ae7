#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Strict reading of JSON values: a missing key or a value of another type gives nothing, never a default.
namespace JsonRead {

std::optional<QString> string(const QJsonValue& value);
std::optional<double> number(const QJsonValue& value); // any finite JSON number
std::optional<qint64> integer(const QJsonValue& value); // a JSON number without fraction that fits in 64 bits
std::optional<bool> boolean(const QJsonValue& value);

inline std::optional<QString> string(const QJsonObject& object, const QString& key)
{
    return string(object.value(key));
}
inline std::optional<double> number(const QJsonObject& object, const QString& key)
{
    return number(object.value(key));
}
inline std::optional<qint64> integer(const QJsonObject& object, const QString& key)
{
    return integer(object.value(key));
}
inline std::optional<bool> boolean(const QJsonObject& object, const QString& key)
{
    return boolean(object.value(key));
}

} // namespace JsonRead

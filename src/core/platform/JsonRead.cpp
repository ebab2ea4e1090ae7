/*
 * Checks the type of a JSON value before converting it, so that the text "12" is not taken for a
 * number.
 */
#include "JsonRead.h"

#include <QVariant>

#include <cmath>

namespace JsonRead {

std::optional<QString> string(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A value held as a 64-bit integer is returned as it is, since a double would alter some
    // integers beyond 2^53.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger();
    const double d = value.toDouble();
    // The upper bound, 2^63, is itself excluded: casting it to qint64 would be undefined. 3.0
    // passes, 3.5 does not.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<bool> boolean(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

} // namespace JsonRead

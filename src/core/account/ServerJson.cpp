/*
 * Translates between the account server's JSON and Qt types. object() and bytes() handle whole
 * bodies; the read() overloads check one value each and serve the header's required() and
 * optional(). A read() that fails leaves its output as it was, because it assigns only after the
 * whole value has passed.
 */
#include "ServerJson.h"

#include "platform/JsonRead.h"

#include <QJsonDocument>

namespace ServerJson {

std::optional<QJsonObject> object(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body such as [] parses without error yet is no object, hence the second test.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool read(const QJsonValue& value, QString& out)
{
    const auto text = JsonRead::string(value);
    if (!text)
        return false;
    out = *text;
    return true;
}

bool read(const QJsonValue& value, qint64& out)
{
    const auto number = JsonRead::integer(value);
    if (!number)
        return false;
    out = *number;
    return true;
}

// The output is a non-const reference, so a bool, qint64 or double picks its own overload without
// conversion.
bool read(const QJsonValue& value, bool& out)
{
    const auto flag = JsonRead::boolean(value);
    if (!flag)
        return false;
    out = *flag;
    return true;
}

bool read(const QJsonValue& value, double& out)
{
    const auto number = JsonRead::number(value);
    if (!number)
        return false;
    out = *number;
    return true;
}

bool read(const QJsonValue& value, QStringList& out)
{
    if (!value.isArray())
        return false;
    // Filled aside: ["a", 1] gives false and out keeps its old list. An empty array passes and
    // empties out.
    QStringList list;
    for (const QJsonValue& element : value.toArray()) {
        QString text;
        if (!read(element, text))
            return false;
        list.append(text);
    }
    out = list;
    return true;
}

bool read(const QJsonValue& value, QMap<QString, QString>& out)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    QMap<QString, QString> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString text;
        if (!read(it.value(), text))
            return false;
        map.insert(it.key(), text);
    }
    out = map;
    return true;
}

// The inverse of the map reader above.
QJsonObject toObject(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace ServerJson

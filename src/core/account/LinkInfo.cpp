/*
 * Reads a link record from JSON: the url is required, state and page may be absent or null, and
 * one member of the wrong type rejects the whole record.
 */
#include "LinkInfo.h"

#include "ServerJson.h"

std::optional<LinkInfo> LinkInfo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    LinkInfo info;
    if (!ServerJson::required(object, "url", info.url) || !ServerJson::optional(object, "state", info.state)
        || !ServerJson::optional(object, "page", info.page))
        return std::nullopt;
    return info;
}

/*
 * Reads a reply strictly: a value that is not an object, or a field ServerJson rejects, yields
 * nullopt, never a half-filled record.
 */
#include "AccountMessage.h"

#include "ServerJson.h"

std::optional<AccountMessage> AccountMessage::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    AccountMessage reply;
    if (!ServerJson::required(object, "message", reply.message)
        || !ServerJson::optional(object, "devLink", reply.devLink))
        return std::nullopt;
    return reply;
}

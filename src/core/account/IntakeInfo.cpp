/*
 * Reads the intake link from its JSON object: the address and the forms are required, the reminder
 * setting may be missing, and one unreadable field rejects all.
 */
#include "IntakeInfo.h"

#include "ServerJson.h"

std::optional<IntakeInfo> IntakeInfo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    IntakeInfo info;
    if (!ServerJson::required(object, "url", info.url) || !ServerJson::requiredList(object, "requests", info.requests)
        || !ServerJson::optional(object, "reminders", info.reminders))
        return std::nullopt;
    return info;
}

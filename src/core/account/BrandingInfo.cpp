/*
 * Writes and reads the branding under the same three keys, so a change to a key must be made in
 * both functions. The texts are passed on as they are, and one field that cannot be read rejects
 * the whole object.
 */
#include "BrandingInfo.h"

#include "ServerJson.h"

QJsonObject BrandingInfo::toJson() const
{
    QJsonObject object;
    ServerJson::insertOptional(object, "accentColor", accentColor);
    ServerJson::insertOptional(object, "background", background);
    ServerJson::insertOptional(object, "logoSha256", logoSha256);
    return object;
}

std::optional<BrandingInfo> BrandingInfo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    BrandingInfo info;
    if (!ServerJson::optional(object, "accentColor", info.accentColor)
        || !ServerJson::optional(object, "background", info.background)
        || !ServerJson::optional(object, "logoSha256", info.logoSha256))
        return std::nullopt;
    return info;
}

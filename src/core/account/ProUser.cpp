/*
 * Converts the account record to and from JSON and derives its initials. Reading is all or
 * nothing, so a caller gets either a complete user or none. Optional members without a value are
 * left out on writing, and an absent one reads back as unset.
 */
#include "ProUser.h"

#include "Initials.h"
#include "ServerJson.h"

#include <QJsonArray>

QString ProUser::initials() const
{
    return Initials::of({firstName, lastName});
}

QJsonObject ProUser::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("firstName"), firstName},
        {QStringLiteral("lastName"), lastName},
        {QStringLiteral("company"), company},
        {QStringLiteral("country"), country},
        {QStringLiteral("roles"), QJsonArray::fromStringList(roles)},
    };
    ServerJson::insertOptional(object, "vatNumber", vatNumber);
    ServerJson::insertOptional(object, "phone", phone);
    ServerJson::insertOptional(object, "city", city);
    // Branding is a record of its own, so it goes through its own toJson() rather than
    // insertOptional().
    if (branding)
        object.insert(QStringLiteral("branding"), branding->toJson());
    return object;
}

std::optional<ProUser> ProUser::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ProUser user;
    // The chain stops at the first member that breaks its rule, and the half-filled local user is
    // discarded. Absent branding is accepted, but branding that its own fromJson() refuses fails
    // the whole user.
    if (!ServerJson::required(object, "id", user.id) || !ServerJson::required(object, "email", user.email)
        || !ServerJson::required(object, "firstName", user.firstName)
        || !ServerJson::required(object, "lastName", user.lastName)
        || !ServerJson::required(object, "company", user.company)
        || !ServerJson::optional(object, "vatNumber", user.vatNumber)
        || !ServerJson::optional(object, "phone", user.phone) || !ServerJson::optional(object, "city", user.city)
        || !ServerJson::required(object, "country", user.country) || !ServerJson::required(object, "roles", user.roles)
        || !ServerJson::optionalRecord(object, "branding", user.branding))
        return std::nullopt;
    return user;
}

/*
 * Builds the sign-up form's JSON object; the password is in it in clear, so the object is as
 * secret as the password itself.
 */
#include "Registration.h"

QJsonObject Registration::toJson() const
{
    return QJsonObject{
        {QStringLiteral("firstName"), firstName},
        {QStringLiteral("lastName"), lastName},
        {QStringLiteral("company"), company},
        {QStringLiteral("vatNumber"), vatNumber},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("city"), city},
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
    };
}

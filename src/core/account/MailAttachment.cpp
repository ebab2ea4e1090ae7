/*
 * Writes an attachment as a JSON object of three texts, empty ones included.
 */
#include "MailAttachment.h"

QJsonObject MailAttachment::toJson() const
{
    return QJsonObject{
        {QStringLiteral("filename"), filename},
        {QStringLiteral("contentBase64"), contentBase64},
        {QStringLiteral("contentType"), contentType},
    };
}

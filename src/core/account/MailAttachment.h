#pragma once

#include <QJsonObject>
#include <QString>

// One file attached to an e-mail that the server sends.
struct MailAttachment {
    QString filename;
    QString contentBase64; // standard Base64 with padding, no line breaks
    QString contentType;

    QJsonObject toJson() const;

    friend bool operator==(const MailAttachment&, const MailAttachment&) = default;
};

#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The server's answer to a sign-up, a password reset or a new confirmation e-mail: a sentence for the user and,
// when the server sends no e-mail, the link the e-mail would have carried.
struct AccountMessage {
    QString message;
    std::optional<QString> devLink;

    static std::optional<AccountMessage> fromJson(const QJsonValue& value);

    friend bool operator==(const AccountMessage&, const AccountMessage&) = default;
};

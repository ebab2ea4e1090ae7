#pragma once

#include "BrandingInfo.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The signed-in workshop account. Its id is the account number that names the account's library folder.
struct ProUser {
    qint64 id = 0;
    QString email;
    QString firstName;
    QString lastName;
    QString company;
    std::optional<QString> vatNumber;
    std::optional<QString> phone;
    std::optional<QString> city;
    QString country;
    QStringList roles;
    std::optional<BrandingInfo> branding;

    // First letter of the first name and of the last name, in upper case.
    QString initials() const;

    QJsonObject toJson() const;
    static std::optional<ProUser> fromJson(const QJsonValue& value);

    friend bool operator==(const ProUser&, const ProUser&) = default;
};

#pragma once

#include <QJsonObject>
#include <QString>

// The sign-up form, sent as it stands: every text is written, also when empty.
struct Registration {
    QString firstName;
    QString lastName;
    QString company;
    QString vatNumber;
    QString phone;
    QString city;
    QString email;
    QString password;

    QJsonObject toJson() const;

    friend bool operator==(const Registration&, const Registration&) = default;
};

#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

// A form that a client filled in through the workshop's public intake link, waiting for the workshop's decision.
struct ClientRequest {
    qint64 id = 0;
    QString createdAt; // ISO 8601 date-time text, kept as sent
    QMap<QString, QString> client;
    QMap<QString, QString> vehicle;
    std::optional<QMap<QString, QString>> appointment;

    // "first last" trimmed; else the company as stored; else "Client sans nom".
    QString name() const;
    // The first letter of the first two words of the name, in upper case.
    QString initials() const;
    // True when the brand, the model or the plate is filled in.
    bool hasVehicle() const;
    // The appointment's "yyyy-MM-dd HH:mm", read as Brussels wall-clock time.
    std::optional<QDateTime> appointmentDate() const;

    static std::optional<ClientRequest> fromJson(const QJsonValue& value);

    friend bool operator==(const ClientRequest&, const ClientRequest&) = default;
};

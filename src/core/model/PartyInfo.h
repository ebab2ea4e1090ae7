#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class Client;
class TextPool;

// A snapshot of the seller or the buyer of a billing document.
struct PartyInfo {
    QString name;
    QString company;
    QString street;
    QString postalCode;
    QString city;
    QString country = QStringLiteral("Belgique");
    QString vatNumber;
    QString email;
    QString phone;
    QString iban;
    QString bic;
    QString website;

    // Street, "postal code city" and country, leaving out the empty ones.
    QStringList addressLines() const;

    // The client's name and contact data as they are now; no bank data or website.
    static PartyInfo fromClient(const Client& client);

    QJsonObject toJson() const;
    // Needs all twelve keys as texts; a missing one fails the whole party.
    static std::optional<PartyInfo> fromJson(const QJsonValue& value);

    // The party as the store keeps it whole (StoreBlob), and back; nothing when the bytes do not decode.
    QByteArray toBlob() const;
    static std::optional<PartyInfo> fromBlob(QByteArrayView bytes, TextPool& pool);

    friend bool operator==(const PartyInfo&, const PartyInfo&) = default;
};

#pragma once

#include "platform/Result.h"

#include <QMap>
#include <QString>

// The one error of every call to the account server, with the French text the screens show.
struct APIError {
    enum class Kind {
        unauthorized, // the session token is refused
        unverified, // the account's e-mail address is not confirmed yet
        validation, // a form was refused, with a message per field
        server, // any other refusal of the server
        network, // the server could not be reached
        invalidResponse, // a reply that cannot be read as what was asked
        unreadableData, // a reply the JSON reader could not read, where a call passes the reader's own error on
    };

    Kind kind = Kind::network;
    QString message; // the server's or the client's text; empty for network and invalidResponse
    QMap<QString, QString> fields; // validation only: field name to message

    static APIError unauthorized(const QString& message) { return {Kind::unauthorized, message, {}}; }
    // A session the server refused without saying why, or one whose token cannot be read.
    static APIError sessionExpired() { return unauthorized(QStringLiteral("Session expirée, reconnectez-vous.")); }
    static APIError unverified(const QString& message) { return {Kind::unverified, message, {}}; }
    static APIError validation(const QString& message, const QMap<QString, QString>& fields)
    {
        return {Kind::validation, message, fields};
    }
    static APIError server(const QString& message) { return {Kind::server, message, {}}; }
    static APIError network() { return {Kind::network, {}, {}}; }
    static APIError invalidResponse() { return {Kind::invalidResponse, {}, {}}; }
    static APIError unreadableData();

    // The text shown to the user.
    QString description() const;

    friend bool operator==(const APIError&, const APIError&) = default;
};

template <typename T> using APIResult = Result<T, APIError>;

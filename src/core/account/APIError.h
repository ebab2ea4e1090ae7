#pragma once

#include "platform/Result.h"

#include <QMap>
#include <QString>

#include <optional>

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

    // How a network failure came about: the server was never reached, or the exchange broke off or lasted too long
    // once it was.
    enum class Transport { unreachable, cut, timedOut };

    Kind kind = Kind::network;
    QString message; // the server's or the client's text; empty for network and invalidResponse
    QMap<QString, QString> fields; // validation only: field name to message
    // What the exchange said beside the message; equal errors may differ in these.
    Transport transport = Transport::unreachable; // network only
    int status = 0; // the refusal's HTTP status; 0 without one
    std::optional<int> retryAfter; // the seconds a refusal asked to wait before the next try ("Retry-After")

    static APIError unauthorized(const QString& message) { return make(Kind::unauthorized, message); }
    // A session the server refused without saying why, or one whose token cannot be read.
    static APIError sessionExpired() { return unauthorized(QStringLiteral("Session expirée, reconnectez-vous.")); }
    static APIError unverified(const QString& message) { return make(Kind::unverified, message); }
    static APIError validation(const QString& message, const QMap<QString, QString>& fields)
    {
        return make(Kind::validation, message, fields);
    }
    static APIError server(const QString& message) { return make(Kind::server, message); }
    static APIError network() { return make(Kind::network, {}); }
    static APIError network(Transport transport)
    {
        APIError error = make(Kind::network, {});
        error.transport = transport;
        return error;
    }
    static APIError invalidResponse() { return make(Kind::invalidResponse, {}); }
    static APIError unreadableData();

    static APIError make(Kind kind, const QString& message, const QMap<QString, QString>& fields = {})
    {
        APIError error;
        error.kind = kind;
        error.message = message;
        error.fields = fields;
        return error;
    }

    // The text shown to the user.
    QString description() const;

    friend bool operator==(const APIError& a, const APIError& b)
    {
        return a.kind == b.kind && a.message == b.message && a.fields == b.fields;
    }
};

template <typename T> using APIResult = Result<T, APIError>;

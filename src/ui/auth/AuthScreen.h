#pragma once

#include "account/AccountMessage.h"

#include <QString>

#include <optional>

// Which card the sign-in screen shows. The confirmation card carries its title, the server's message and the link
// the e-mail would have carried when the server sends none.
struct AuthScreen {
    enum class Case { done, login, registerAccount, forgot };

    Case kind = Case::login;
    QString title; // done only
    QString message; // done only
    std::optional<QString> devLink; // done only

    static AuthScreen login() { return {Case::login, {}, {}, {}}; }
    static AuthScreen registerAccount() { return {Case::registerAccount, {}, {}, {}}; }
    static AuthScreen forgot() { return {Case::forgot, {}, {}, {}}; }
    static AuthScreen done(const QString& title, const QString& message, const std::optional<QString>& devLink)
    {
        return {Case::done, title, message, devLink};
    }
    // The confirmation card for the server's answer to a request that sends an e-mail.
    static AuthScreen done(const QString& title, const AccountMessage& reply)
    {
        return done(title, reply.message, reply.devLink);
    }

    friend bool operator==(const AuthScreen&, const AuthScreen&) = default;
};

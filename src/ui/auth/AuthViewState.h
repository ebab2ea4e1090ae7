#pragma once

#include "auth/AuthScreen.h"

#include <QObject>
#include <QString>

class QLineEdit;

// What the cards of the sign-in screen share: the card shown and the e-mail address typed, which follows the user
// from card to card. Each setter notifies only on a real change.
class AuthViewState : public QObject {
    Q_OBJECT

public:
    explicit AuthViewState(const QString& email, QObject* parent = nullptr);

    const QString& email() const { return m_email; }
    void setEmail(const QString& email);

    // Keeps a field and the shared address the same: typing in the field changes the address, and a change made
    // elsewhere refills the field.
    void bindEmail(QLineEdit* field);

    const AuthScreen& screen() const { return m_screen; }
    void setScreen(const AuthScreen& screen);

signals:
    void emailChanged();
    void screenChanged();

private:
    QString m_email;
    AuthScreen m_screen = AuthScreen::login();
};

#pragma once

#include "environment/AppServices.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class AuthField;
struct AuthScreen;
class AuthLineEdit;
class AuthViewState;
class ErrorBanner;
class LinkButton;
class QLineEdit;
class QPushButton;
class QToolButton;
class SubmitButton;

// The sign-in card: e-mail and password, the account server's address in a collapsed section, the links to the
// password-reset and sign-up cards, and, after a refusal because the address is not confirmed yet, the offer to
// send the confirmation e-mail again. A successful sign-in changes the session's phase, which replaces the whole
// sign-in screen.
class LoginCard : public QWidget {
    Q_OBJECT

public:
    enum class Field { email, password };

    LoginCard(const AppServices& environment, AuthViewState* state, QWidget* parent = nullptr);

    // Signs in with the e-mail and password typed; does nothing while a sign-in runs or a field is empty.
    void signIn();
    // Asks the server to send the confirmation e-mail again; no guard, each call sends one request.
    void resend();

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isUnverified() const { return m_unverified; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> runSignIn(QString email, QString password);
    QCoro::Task<void> runResend(QString email);
    void leaveFor(const AuthScreen& screen);
    void setFocusTo(Field field);
    void refresh();

    AppServices m_environment;
    QPointer<AuthViewState> m_state;
    bool m_loading = false;
    std::optional<QString> m_errorMessage;
    bool m_unverified = false;
    bool m_shown = false;

    ErrorBanner* m_banner;
    QPushButton* m_resend;
    AuthLineEdit* m_email;
    AuthLineEdit* m_password;
    SubmitButton* m_submit;
    QToolButton* m_serverToggle;
    QWidget* m_serverRow;
    QLineEdit* m_server;
};

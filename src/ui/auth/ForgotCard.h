#pragma once

#include "environment/AppServices.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class AuthLineEdit;
class AuthViewState;
class ErrorBanner;
class SubmitButton;

// The password-reset card: asks the server to e-mail a link for choosing a new password to the address typed,
// which the card shares with the sign-in card.
class ForgotCard : public QWidget {
    Q_OBJECT

public:
    ForgotCard(const AppServices& environment, AuthViewState* state, QWidget* parent = nullptr);

    // Sends the request; does nothing when the address is empty or a request runs.
    void submit();

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

private:
    QCoro::Task<void> runSubmit(QString email);
    void refresh();

    AppServices m_environment;
    QPointer<AuthViewState> m_state;
    bool m_loading = false;
    std::optional<QString> m_errorMessage;

    ErrorBanner* m_banner;
    AuthLineEdit* m_email;
    SubmitButton* m_submit;
};

#pragma once

#include "environment/AppServices.h"

#include "account/Registration.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class AuthField;
class AuthLineEdit;
class AuthViewState;
class ErrorBanner;
class QCheckBox;
class SubmitButton;

// The sign-up card: the workshop's account form, checked here only for the required fields, the accepted terms and
// the repeated password; the server's refusals show under the fields they name. A created account leads to the
// confirmation card, with the address kept trimmed and in lower case.
class RegisterCard : public QWidget {
    Q_OBJECT

public:
    // The keys of the form's fields, which are also those of the server's per-field messages, in the card's order.
    static const QStringList& fieldKeys();

    RegisterCard(const AppServices& environment, AuthViewState* state, QWidget* parent = nullptr);

    // The five required fields are not empty (as typed) and the terms are accepted.
    bool canSubmit() const;
    // Sends the form; does nothing unless it can be sent and no sending runs.
    void submit();

    const Registration& form() const { return m_form; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const QMap<QString, QString>& fieldErrors() const { return m_fieldErrors; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> runSubmit(Registration form);
    void refresh();

    AppServices m_environment;
    QPointer<AuthViewState> m_state;
    Registration m_form;
    QString m_confirmation;
    bool m_acceptsTerms = false;
    bool m_loading = false;
    std::optional<QString> m_errorMessage;
    QMap<QString, QString> m_fieldErrors;
    bool m_shown = false;

    ErrorBanner* m_banner;
    QMap<QString, AuthField*> m_fields;
    QCheckBox* m_terms;
    SubmitButton* m_submit;
};

/*
 * Builds the reset form and runs its single request. The button and Return in the field both end
 * in submit, which locks the form and starts runSubmit; the coroutine then either moves the shared
 * state to the confirmation screen or shows the error and unlocks the form. refresh derives the
 * banner and the button from m_errorMessage, m_loading and the field, so it must follow each
 * change to them.
 */
#include "ForgotCard.h"

#include "auth/AuthCard.h"
#include "auth/AuthField.h"
#include "auth/AuthLineEdit.h"
#include "auth/AuthView.h"
#include "auth/AuthViewState.h"
#include "auth/ErrorBanner.h"
#include "auth/LinkButton.h"
#include "kit/SubmitButton.h"

#include "account/AuthStore.h"
#include "platform/Text.h"

#include <QVBoxLayout>

ForgotCard::ForgotCard(const AppServices& environment, AuthViewState* state, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_state(state)
{
    setObjectName(QStringLiteral("forgotCard"));
    QVBoxLayout* layout = AuthCard::begin(this, 420, 18, QStringLiteral("Mot de passe oublié"),
        QStringLiteral("Indiquez l’e-mail de votre compte : nous vous envoyons un lien (valable 1 heure) pour choisir "
                       "un nouveau mot de passe."));

    m_banner = new ErrorBanner(this);
    layout->addWidget(m_banner);

    m_email = new AuthLineEdit(this);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(AuthView::emailPlaceholder());
    m_email->setReturnAction([this] { submit(); });
    layout->addWidget(new AuthField(QStringLiteral("E-mail"), m_email, this));

    m_submit = new SubmitButton(QStringLiteral("Envoyer le lien"), QStringLiteral("Envoi…"), this);
    m_submit->makeDefaultOf(this);
    connect(m_submit, &QPushButton::clicked, this, &ForgotCard::submit);
    layout->addWidget(m_submit);

    auto* back = new LinkButton(QStringLiteral("← Retour à la connexion"), this);
    back->setObjectName(QStringLiteral("backLink"));
    connect(back, &LinkButton::clicked, this, [this] {
        if (m_state)
            m_state->setScreen(AuthScreen::login());
    });
    layout->addWidget(back);

    // The state must not be null here. This call fills the field before textChanged is connected,
    // so the explicit refresh below is what enables the button for an address carried over from
    // another card.
    m_state->bindEmail(m_email);
    connect(m_email, &QLineEdit::textChanged, this, &ForgotCard::refresh);
    refresh();
}

void ForgotCard::refresh()
{
    m_banner->setVisible(m_errorMessage.has_value());
    m_banner->setMessage(m_errorMessage.value_or(QString()));
    m_submit->setLoading(m_loading);
    m_submit->setSubmitEnabled(!m_email->text().isEmpty());
}

void ForgotCard::submit()
{
    const QString email = m_email->text();
    if (email.isEmpty() || m_loading)
        return;
    // Set before the coroutine starts, so that a second click or Return during the request stops
    // at the test above.
    m_loading = true;
    m_errorMessage.reset();
    refresh();
    runSubmit(Text::trimSpaces(email));
}

// The address is taken by value: the coroutine keeps its own copy while it is suspended, after
// submit has returned.
QCoro::Task<void> ForgotCard::runSubmit(QString email)
{
    QPointer<ForgotCard> self(this);
    QPointer<AuthViewState> state = m_state;
    const APIClient api = m_environment.auth->api();
    const APIResult<AccountMessage> reply = co_await api.forgotPassword(email);
    // The state is reached through the local pointer because the card may be gone by now. Changing
    // the screen can in turn remove the card, so self is tested after this step and before any
    // member is used.
    if (reply && state)
        state->setScreen(AuthScreen::done(QStringLiteral("Vérifiez vos e-mails"), *reply));
    if (!self)
        co_return;
    if (!reply)
        m_errorMessage = reply.error().description();
    m_loading = false;
    refresh();
}

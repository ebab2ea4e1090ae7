/*
 * Builds the sign-in form and runs its two requests as coroutines. refresh derives the banner, the
 * resend button and the submit button from the member fields and inputs, so code that changes one
 * of these must call it afterwards. signIn checks and locks the form, then runSignIn awaits the
 * answer and unlocks it; a refusal for an unconfirmed address also brings up the button for
 * resend. The typed server address is applied on signing in or leaving through a link, not while
 * typing. The card may disappear during a request, so the coroutines test a QPointer before
 * touching it again.
 */
#include "LoginCard.h"

#include "auth/AuthCard.h"
#include "auth/AuthField.h"
#include "auth/AuthLineEdit.h"
#include "auth/AuthView.h"
#include "auth/AuthViewState.h"
#include "auth/ErrorBanner.h"
#include "auth/LinkButton.h"
#include "kit/AccessibleNames.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/SubmitButton.h"
#include "kit/Theme.h"

#include "account/AuthStore.h"
#include "platform/Settings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

LoginCard::LoginCard(const AppServices& environment, AuthViewState* state, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_state(state)
{
    setObjectName(QStringLiteral("loginCard"));
    QVBoxLayout* layout = AuthCard::begin(this, 420, 18, QStringLiteral("Connexion"),
        QStringLiteral("Connectez-vous avec le compte de votre espace pro MERVALON."));

    // The banner and the resend button sit in a layout of their own, which keeps them 10 apart
    // instead of the card's 18.
    auto* errorBlock = new QVBoxLayout;
    errorBlock->setSpacing(10);
    m_banner = new ErrorBanner(this);
    errorBlock->addWidget(m_banner);
    m_resend = new QPushButton(QStringLiteral("Renvoyer le lien de confirmation"), this);
    m_resend->setObjectName(QStringLiteral("resend"));
    GhostButtonStyle::apply(m_resend);
    connect(m_resend, &QPushButton::clicked, this, &LoginCard::resend);
    errorBlock->addWidget(m_resend, 0, Qt::AlignLeft);
    layout->addLayout(errorBlock);

    m_email = new AuthLineEdit(this);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(AuthView::emailPlaceholder());
    // Return in the e-mail field moves on to the password rather than submitting; Return in the
    // password field signs in.
    m_email->setReturnAction([this] { setFocusTo(Field::password); });
    layout->addWidget(new AuthField(QStringLiteral("E-mail"), m_email, this));

    m_password = new AuthLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("••••••••••"));
    m_password->setReturnAction([this] { signIn(); });
    layout->addWidget(new AuthField(QStringLiteral("Mot de passe"), m_password, this));

    m_submit = new SubmitButton(QStringLiteral("Se connecter"), QStringLiteral("Connexion…"), this);
    m_submit->makeDefaultOf(this);
    connect(m_submit, &QPushButton::clicked, this, &LoginCard::signIn);
    layout->addWidget(m_submit);

    auto* links = new QHBoxLayout;
    auto* forgot = new LinkButton(QStringLiteral("Mot de passe oublié ?"), this);
    forgot->setObjectName(QStringLiteral("forgotLink"));
    connect(forgot, &LinkButton::clicked, this, [this] { leaveFor(AuthScreen::forgot()); });
    auto* create = new LinkButton(QStringLiteral("Créer un compte pro"), this);
    create->setObjectName(QStringLiteral("registerLink"));
    connect(create, &LinkButton::clicked, this, [this] { leaveFor(AuthScreen::registerAccount()); });
    links->addWidget(forgot);
    links->addStretch(1);
    links->addWidget(create);
    layout->addLayout(links);

    auto* serverSection = new QVBoxLayout;
    serverSection->setSpacing(6);
    m_serverToggle = new QToolButton(this);
    m_serverToggle->setObjectName(QStringLiteral("serverToggle"));
    m_serverToggle->setText(QStringLiteral("Serveur"));
    m_serverToggle->setCheckable(true);
    m_serverToggle->setArrowType(Qt::RightArrow);
    m_serverToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_serverToggle->setAutoRaise(true);
    m_serverToggle->setFont(Fonts::font(11));
    m_serverToggle->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: 0; }")
            .arg(Theme::textMuted().name()));
    serverSection->addWidget(m_serverToggle, 0, Qt::AlignLeft);

    m_serverRow = new QWidget(this);
    auto* serverRow = new QHBoxLayout(m_serverRow);
    serverRow->setContentsMargins(0, 0, 0, 0);
    m_server = new QLineEdit(m_serverRow);
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setFont(Fonts::monospaced(11));
    m_server->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(0, 0, 0, 0.35); color: white;"
                                           " border: 1px solid rgba(255, 255, 255, 0.12); border-radius: 5px;"
                                           " padding: 3px 6px; }"));
    m_server->setPlaceholderText(APIClient::defaultServer());
    AccessibleNames::give(m_server, m_serverToggle->text());
    // Shows the server in use, so that a sign-in with the section left closed passes the same
    // address back to setServer.
    m_server->setText(m_environment.auth->api().server());
    serverRow->addWidget(m_server, 1);
    auto* useDefault = new QPushButton(QStringLiteral("Par défaut"), m_serverRow);
    useDefault->setObjectName(QStringLiteral("defaultServer"));
    GhostButtonStyle::apply(useDefault);
    // This only fills the field; the default takes effect like a typed address, when signIn or
    // leaveFor reads it.
    connect(useDefault, &QPushButton::clicked, this, [this] { m_server->setText(APIClient::defaultServer()); });
    serverRow->addWidget(useDefault);
    m_serverRow->setVisible(false);
    serverSection->addWidget(m_serverRow);
    connect(m_serverToggle, &QToolButton::toggled, this, [this](bool open) {
        m_serverToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_serverRow->setVisible(open);
    });
    layout->addLayout(serverSection);

    // The state must not be null here. The field is filled before textChanged is connected, so the
    // refresh at the end sets the button's first state.
    m_state->bindEmail(m_email);
    connect(m_email, &QLineEdit::textChanged, this, &LoginCard::refresh);
    connect(m_password, &QLineEdit::textChanged, this, &LoginCard::refresh);
    refresh();
}

void LoginCard::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Together with m_shown this limits the choice of focus to the first show, so later
    // ones do not move the user's cursor.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    // With an address already filled in from the shared state, the user can type the password at
    // once.
    setFocusTo(m_email->text().isEmpty() ? Field::email : Field::password);
}

void LoginCard::setFocusTo(Field field)
{
    (field == Field::email ? m_email : m_password)->setFocus(Qt::OtherFocusReason);
}

void LoginCard::refresh()
{
    m_banner->setVisible(m_errorMessage.has_value());
    m_banner->setMessage(m_errorMessage.value_or(QString()));
    // Both conditions are needed: m_unverified alone would leave the button without the message
    // that explains it.
    m_resend->setVisible(m_errorMessage.has_value() && m_unverified);
    m_submit->setLoading(m_loading);
    m_submit->setSubmitEnabled(!m_email->text().isEmpty() && !m_password->text().isEmpty());
}

void LoginCard::leaveFor(const AuthScreen& screen)
{
    // The server is applied before the screen changes, so that a request made from the next card,
    // such as ForgotCard's, goes to the address typed here.
    m_environment.auth->api().setServer(m_server->text());
    if (m_state)
        m_state->setScreen(screen);
}

void LoginCard::signIn()
{
    const QString email = m_email->text();
    const QString password = m_password->text();
    // Return in the password field calls this method directly, so the checks cannot rely on the
    // submit button being disabled.
    if (m_loading || email.isEmpty() || password.isEmpty())
        return;
    // Must come before login, so that this attempt already goes to the server typed.
    m_environment.auth->api().setServer(m_server->text());
    m_loading = true;
    m_errorMessage.reset();
    // Cleared for each attempt, or an earlier refusal would bring the resend button back beside an
    // unrelated error.
    m_unverified = false;
    refresh();
    runSignIn(email, password);
}

// Both strings are taken by value, so the coroutine holds its own copies across the wait, even if
// the fields are edited or the card is destroyed.
QCoro::Task<void> LoginCard::runSignIn(QString email, QString password)
{
    QPointer<LoginCard> self(this);
    // Fetched before the wait because m_environment belongs to the card, which may no longer exist
    // when the answer arrives.
    Settings* settings = m_environment.settings;
    const Result<void, LoginError> result = co_await m_environment.auth->login(email, password);
    // Signed in, the sign-in screen is on its way out: the address is kept whether or not the card still exists.
    if (result)
        settings->setValue(AuthView::lastEmailKey, email);
    if (!self)
        co_return;
    if (!result) {
        m_errorMessage = result.error().description();
        const APIError* apiError = result.error().apiError();
        if (apiError && apiError->kind == APIError::Kind::unverified)
            m_unverified = true;
        // Clearing emits textChanged and so runs refresh while m_loading is still true; the
        // refresh at the end then shows the final state, with the button disabled until a password
        // is typed again.
        m_password->clear();
        setFocusTo(Field::password);
    }
    m_loading = false;
    refresh();
}

void LoginCard::resend()
{
    runResend(m_email->text());
}

// Leaves m_loading alone, so the form stays usable during the request. The request uses the server
// last applied by signIn or leaveFor, not text typed since.
QCoro::Task<void> LoginCard::runResend(QString email)
{
    QPointer<LoginCard> self(this);
    QPointer<AuthViewState> state = m_state;
    const APIClient api = m_environment.auth->api();
    const APIResult<AccountMessage> reply = co_await api.resendVerification(email);
    if (reply && state)
        state->setScreen(AuthScreen::done(QStringLiteral("Lien renvoyé"), *reply));
    // After a success the confirmation screen takes over and nothing is left to update here. After
    // a failure m_unverified keeps its value, so the new message appears with the resend button
    // still there for another try.
    if (reply || !self)
        co_return;
    m_errorMessage = reply.error().description();
    refresh();
}

/*
 * Builds the sign-up form from a table and sends it to the server. A change in an input is copied
 * into m_form or m_confirmation and followed by refresh, so submit works from these members and
 * not from the widgets. submit compares the two passwords locally, then runSubmit awaits the
 * server's answer. Errors for single fields are held in a map that uses the table's keys, and
 * refresh hands them to the matching fields. On success the address is shared and stored before
 * the screen changes to the confirmation.
 */
#include "RegisterCard.h"

#include "auth/AuthCard.h"
#include "auth/AuthField.h"
#include "auth/AuthLineEdit.h"
#include "auth/AuthView.h"
#include "auth/AuthViewState.h"
#include "auth/ErrorBanner.h"
#include "auth/LinkButton.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SubmitButton.h"
#include "kit/Theme.h"

#include "account/AuthStore.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// One input of the form: its key, its texts, where its value goes and its cell in the grid. The
// key also names the widget and looks up the field's error, so renaming one affects all three.
struct FieldEntry {
    const char16_t* key;
    const char16_t* label;
    QString Registration::*member; // none: the confirmation, which the form does not hold
    const char16_t* placeholder; // empty: none
    const char16_t* hint; // empty: none
    // Hides the typed characters, as for a password.
    bool secret;
    int row;
    int column;
    int columnSpan;
};

// The order here is also the order in which the inputs are created and fieldKeys lists them. Rows
// and columns count from 0: the e-mail entry ends in 3, 0, 2, so it fills both columns of the
// fourth row, while the two passwords share the row below.
const FieldEntry fieldEntries[] = {
    {u"firstName", u"Prénom", &Registration::firstName, u"", u"", false, 0, 0, 1},
    {u"lastName", u"Nom", &Registration::lastName, u"", u"", false, 0, 1, 1},
    {u"company", u"Société", &Registration::company, u"", u"", false, 1, 0, 1},
    {u"vatNumber", u"N° TVA (facultatif)", &Registration::vatNumber, u"BE0123456789", u"", false, 1, 1, 1},
    {u"phone", u"Téléphone (facultatif)", &Registration::phone, u"", u"", false, 2, 0, 1},
    {u"city", u"Ville (facultatif)", &Registration::city, u"", u"", false, 2, 1, 1},
    {u"email", u"E-mail professionnel", &Registration::email, u"", u"", false, 3, 0, 2},
    {u"password", u"Mot de passe", &Registration::password, u"", u"10 caractères minimum.", true, 4, 0, 1},
    {u"confirmation", u"Confirmation", nullptr, u"", u"", true, 4, 1, 1},
};

const QString mismatch = QStringLiteral("Les deux mots de passe ne correspondent pas.");

} // namespace

const QStringList& RegisterCard::fieldKeys()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList keys = [] {
        QStringList all;
        for (const FieldEntry& entry : fieldEntries)
            all.append(QString::fromUtf16(entry.key));
        return all;
    }();
    return keys;
}

RegisterCard::RegisterCard(const AppServices& environment, AuthViewState* state, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_state(state)
{
    setObjectName(QStringLiteral("registerCard"));
    QVBoxLayout* layout = AuthCard::begin(this, 560, 16, QStringLiteral("Créer un compte pro"),
        QStringLiteral("Pour les préparateurs et garages qui veulent gérer leurs clients au même endroit."));

    m_banner = new ErrorBanner(this);
    layout->addWidget(m_banner);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    for (const FieldEntry& entry : fieldEntries) {
        const QString key = QString::fromUtf16(entry.key);
        auto* input = new AuthLineEdit(this);
        input->setObjectName(key);
        // The e-mail entry has an empty placeholder in the table because its example address comes
        // from AuthView, shared with the other cards.
        input->setPlaceholderText(
            key == u"email" ? AuthView::emailPlaceholder() : QString::fromUtf16(entry.placeholder));
        if (entry.secret)
            input->setEchoMode(QLineEdit::Password);
        auto* field = new AuthField(QString::fromUtf16(entry.label), input, this);
        field->setObjectName(key + QStringLiteral("Field"));
        if (entry.hint[0] != u'\0')
            field->setHint(QString::fromUtf16(entry.hint));
        m_fields.insert(key, field);
        grid->addWidget(field, entry.row, entry.column, 1, entry.columnSpan, Qt::AlignTop);
        // Capturing the member pointer ties the input to its value: typing in "city" writes
        // m_form.city, and the null pointer of "confirmation" sends the text to m_confirmation
        // instead.
        connect(input, &QLineEdit::textChanged, this, [this, member = entry.member](const QString& text) {
            (member ? m_form.*member : m_confirmation) = text;
            refresh();
        });
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_terms = new QCheckBox(
        QStringLiteral("J’accepte les conditions d’utilisation et la politique de confidentialité."), this);
    m_terms->setObjectName(QStringLiteral("acceptsTerms"));
    m_terms->setFont(Fonts::font(12));
    QPalette termsPalette = m_terms->palette();
    termsPalette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_terms->setPalette(termsPalette);
    connect(m_terms, &QCheckBox::toggled, this, [this](bool checked) {
        m_acceptsTerms = checked;
        refresh();
    });
    layout->addWidget(m_terms);

    m_submit = new SubmitButton(QStringLiteral("Créer mon compte"), QStringLiteral("Création…"), this);
    m_submit->makeDefaultOf(this);
    connect(m_submit, &QPushButton::clicked, this, &RegisterCard::submit);
    layout->addWidget(m_submit);

    auto* signIn = new QHBoxLayout;
    signIn->setSpacing(4);
    signIn->addWidget(
        KitLabel::make(QStringLiteral("Déjà inscrit ?"), Fonts::font(12, Fonts::semibold), Theme::textMuted(), this));
    auto* back = new LinkButton(QStringLiteral("Se connecter"), this);
    back->setObjectName(QStringLiteral("loginLink"));
    connect(back, &LinkButton::clicked, this, [this] {
        if (m_state)
            m_state->setScreen(AuthScreen::login());
    });
    signIn->addWidget(back);
    signIn->addStretch(1);
    layout->addLayout(signIn);
    refresh();
}

void RegisterCard::showEvent(QShowEvent* event)
{
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    // The shared address is copied once, at the first show, and only into an empty form. setText
    // emits textChanged, which also fills m_form.email. Unlike the fields tied by bindEmail,
    // typing here does not change the shared address; that happens after a successful
    // registration.
    if (m_form.email.isEmpty() && m_state)
        m_fields.value(QStringLiteral("email"))->content()->setText(m_state->email());
}

// The VAT number, phone and city are optional and so not tested. The confirmation is left out too:
// an empty or different one is reported by submit under its field rather than by a disabled
// button.
bool RegisterCard::canSubmit() const
{
    return !m_form.firstName.isEmpty() && !m_form.lastName.isEmpty() && !m_form.company.isEmpty()
        && !m_form.email.isEmpty() && !m_form.password.isEmpty() && m_acceptsTerms;
}

void RegisterCard::refresh()
{
    // The general message gives way to the field errors: it shows only when no field has one.
    m_banner->setVisible(m_errorMessage.has_value() && m_fieldErrors.isEmpty());
    m_banner->setMessage(m_errorMessage.value_or(QString()));
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const auto found = m_fieldErrors.constFind(it.key());
        // Fields without an entry get nullopt, which removes an error left from an earlier
        // attempt.
        it.value()->setError(found == m_fieldErrors.cend() ? std::nullopt : std::optional<QString>(found.value()));
    }
    m_submit->setLoading(m_loading);
    m_submit->setSubmitEnabled(canSubmit());
}

void RegisterCard::submit()
{
    // The same test that enables the button is repeated here, together with the one that keeps a
    // second request from starting while the first runs.
    if (!canSubmit() || m_loading)
        return;
    m_fieldErrors.clear();
    m_errorMessage.reset();
    // A mismatch ends here without a request and before m_loading is set, so the user can correct
    // it and submit again at once.
    if (m_form.password != m_confirmation) {
        m_fieldErrors.insert(QStringLiteral("confirmation"), mismatch);
        refresh();
        return;
    }
    m_loading = true;
    refresh();
    // The form is passed by value, so edits made during the request change neither what was sent
    // nor the address stored afterwards.
    runSubmit(m_form);
}

QCoro::Task<void> RegisterCard::runSubmit(Registration form)
{
    // The card and the state may both disappear during the wait, so each is tested before use; the
    // settings pointer is fetched now because m_environment goes with the card.
    QPointer<RegisterCard> self(this);
    QPointer<AuthViewState> state = m_state;
    Settings* settings = m_environment.settings;
    const APIClient api = m_environment.auth->api();
    const APIResult<AccountMessage> reply = co_await api.registerAccount(form);
    if (reply) {
        const QString email = Text::trimSpaces(form.email).toLower();
        // Done before the screen changes, so that cards built from then on start with the
        // registered address.
        if (state)
            state->setEmail(email);
        settings->setValue(AuthView::lastEmailKey, email);
        if (state)
            state->setScreen(AuthScreen::done(QStringLiteral("Vérifiez vos e-mails"), *reply));
    }
    if (!self)
        co_return;
    // A validation failure carries a message and errors by field; with at least one of the latter,
    // refresh shows those and hides the banner. Other failures have only a description, and submit
    // has already emptied m_fieldErrors, so the banner appears.
    if (!reply && reply.error().kind == APIError::Kind::validation) {
        m_errorMessage = reply.error().message;
        m_fieldErrors = reply.error().fields;
    } else if (!reply) {
        m_errorMessage = reply.error().description();
    }
    m_loading = false;
    refresh();
}

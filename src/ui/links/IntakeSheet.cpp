/*
 * Shows the client link, the reminder switch and the waiting forms, and carries the user's
 * decisions to the server. Each server action is a coroutine that first asks session() for the
 * client and the token, and ends quietly when there are none. An answer to load() replaces m_info,
 * and showContent() then builds the content afresh from the sign-in phase, m_info, m_busy and
 * m_copied. The sheet can be destroyed during a wait, so the coroutines hold a QPointer to it and
 * test it before they touch a member again.
 */
#include "IntakeSheet.h"

#include "kit/CardModifier.h"
#include "kit/Confirmation.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/ProgressSpinner.h"
#include "kit/SectionTitle.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"
#include "kit/ToggleSwitch.h"
#include "links/IntakeRequestCard.h"
#include "links/LinkField.h"
#include "links/LinkRow.h"

#include "account/AuthStore.h"
#include "account/IntakeCard.h"
#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "sync/SyncEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A row of a symbol and a wrapping plain text, both in a colour read again when the accent changes.
QWidget* symbolLabel(
    const QString& systemImage, const QString& text, std::function<QColor()> colour, QLabel** label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(systemImage, colour, 12, row), 0, Qt::AlignTop);
    QLabel* shown = KitLabel::make(text, Fonts::font(12, Fonts::semibold), colour(), row);
    shown->setWordWrap(true);
    KitLabel::followAccent(shown, colour);
    layout->addWidget(shown, 1);
    if (label)
        *label = shown;
    return row;
}

QLabel* secondaryText(const QString& text, QWidget* parent)
{
    QLabel* label = KitLabel::make(text, Fonts::font(12), Theme::textSecondary(), parent);
    label->setWordWrap(true);
    return label;
}

QVBoxLayout* column(QWidget* holder, int spacing)
{
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

IntakeSheet::IntakeSheet(const AppServices& environment, OnAccepted onAccepted, QWidget* parent)
    : Sheet(sheetSize,
        {QStringLiteral("Clients"), QStringLiteral("link"),
            [] { return QStringLiteral("Lien client et fiches reçues"); },
            QStringLiteral("Vos clients créent leur fiche eux-mêmes ; vous validez avant qu’elle rejoigne vos "
                           "clients.")},
        parent),
      m_environment(environment), m_sync(environment.sync), m_onAccepted(std::move(onAccepted))
{
    setObjectName(QStringLiteral("intakeSheet"));
    QPushButton* finish = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    finish->setObjectName(QStringLiteral("intakeDone"));
    connect(finish, &QPushButton::clicked, this, [this] { this->done(QDialog::Accepted); });

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("intakeBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(18);
    // The error line is made once and stands outside the content, so a message survives each
    // rebuild by showContent(). It starts hidden, and setError() shows it.
    m_error = symbolLabel(
        QStringLiteral("exclamationmark.triangle.fill"), QString(), [] { return Theme::linkError(); }, &m_errorText,
        page);
    m_error->setObjectName(QStringLiteral("intakeError"));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->hide();
    m_column->addWidget(m_error);
    m_column->addStretch(1);
    scroll->setWidget(page);
    replaceBody(scroll);
    showContent();
    // Signing in or out while the sheet is open changes what isLocal() answers, so the content is
    // built again. Without an AuthStore the sheet stays local and there is nothing to follow.
    if (m_environment.auth)
        connect(m_environment.auth, &AuthStore::phaseChanged, this, &IntakeSheet::showContent);
}

IntakeSheet::~IntakeSheet()
{
    // The dialogs go while the members their handlers use still exist; children left to the base
    // class would be deleted only after those members are gone. Deleting a null pointer does
    // nothing.
    delete m_renewDialog;
    delete m_refusalDialog;
}

// The lambda only forwards its references and returns the task at once; load() keeps the
// operation, the client and the token in its own frame until the task ends.
IntakeSheet::Operation IntakeSheet::read()
{
    return [](const APIClient& api, const QString& token) { return api.intake(token); };
}

IntakeSheet::Operation IntakeSheet::renewal()
{
    return [](const APIClient& api, const QString& token) { return api.renewIntake(token); };
}

bool IntakeSheet::isLocal() const
{
    return !m_environment.auth || m_environment.auth->phase() == AuthStore::Phase::local;
}

// The server client and the session token; none in the local mode or without a token. Nothing of the sheet is
// read after the wait.
QCoro::Task<std::optional<IntakeSheet::Session>> IntakeSheet::session() const
{
    if (isLocal() || !m_environment.secrets)
        co_return std::nullopt;
    const APIClient api = m_environment.auth->api();
    SecretStore* secrets = m_environment.secrets;
    const std::optional<QString> token = co_await secrets->read(Keychain::tokenAccount);
    if (!token)
        co_return std::nullopt;
    co_return Session{api, *token};
}

void IntakeSheet::showEvent(QShowEvent* event)
{
    Sheet::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising.
    // m_started stays set, so showing the sheet again starts no second read.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    // The first read belongs to the sheet: what it brings after the sheet has closed is dropped.
    load(read(), true);
}

void IntakeSheet::done(int result)
{
    // Set before the base class closes the sheet, so that a reply arriving from then on already
    // finds it. load() looks at it when dropWhenClosed is true.
    m_closed = true;
    Sheet::done(result);
}

// Runs one operation and replaces the whole of m_info with its answer, so an operation must return
// the complete information, not a part of it. With dropWhenClosed false the answer is still
// applied as long as the object exists, closed or not.
QCoro::Task<void> IntakeSheet::load(Operation operation, bool dropWhenClosed)
{
    // Taken before the first wait, while the sheet surely exists. After each co_await the pointer
    // is tested before a member is used.
    QPointer<IntakeSheet> self(this);
    const std::optional<Session> signedIn = co_await session();
    if (!self || !signedIn)
        co_return;
    APIResult<IntakeInfo> reply = co_await operation(signedIn->api, signedIn->token);
    if (!self || (dropWhenClosed && m_closed))
        co_return;
    if (!reply) {
        setError(reply.error().description());
        co_return;
    }
    m_info = std::move(reply).value();
    setError(std::nullopt);
    showContent();
}

// Without a message the whole row is hidden, not only emptied, because its warning symbol would
// still show.
void IntakeSheet::setError(const std::optional<QString>& message)
{
    m_errorMessage = message;
    m_errorText->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

// m_busy is kept beside the state of the cards because a rebuild can happen while an acceptance
// runs: requestCard() passes the flag on to the cards made in the meantime.
void IntakeSheet::setBusy(bool busy)
{
    m_busy = busy;
    for (IntakeRequestCard* card : cards())
        card->setBusy(busy);
}

// Searches only the current content, so the cards of an old content waiting for its deletion are
// not returned.
QList<IntakeRequestCard*> IntakeSheet::cards() const
{
    return m_content ? m_content->findChildren<IntakeRequestCard*>() : QList<IntakeRequestCard*>();
}

// The content under the error line: the local notice, the spinner until the first reply, or the cards and the list.
void IntakeSheet::showContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("intakeContent"));
    QVBoxLayout* layout = column(content, 18);
    m_switch = nullptr;
    if (isLocal()) {
        QWidget* notice = symbolLabel(
            QStringLiteral("info.circle.fill"),
            QStringLiteral("Le lien client nécessite un compte espace pro : les fiches de vos clients passent par le "
                           "serveur avant d’arriver dans vos apps. Connectez-vous (menu du compte) pour l’utiliser."),
            [] { return Theme::accent(); }, nullptr, content);
        notice->setObjectName(QStringLiteral("intakeLocalNotice"));
        layout->addWidget(notice);
    } else if (m_info) {
        layout->addWidget(linkCard(m_info->url));
        // A reminder setting absent from the reply shows as off.
        layout->addWidget(remindersCard(m_info->reminders.value_or(false)));
        auto* title = new SectionTitle(
            IntakeCard::listTitle(m_info->requests.size()), QStringLiteral("person.crop.circle.badge.plus"), content);
        title->setObjectName(QStringLiteral("intakeListTitle"));
        layout->addWidget(title);
        if (m_info->requests.isEmpty()) {
            QLabel* empty = KitLabel::make(
                QStringLiteral("Aucune fiche en attente. Les fiches remplies par vos clients apparaîtront ici."),
                Fonts::font(13), Theme::textMuted(), nullptr);
            empty->setWordWrap(true);
            CardModifier* wrapper = card(empty, 16);
            wrapper->setObjectName(QStringLiteral("intakeEmpty"));
            layout->addWidget(wrapper);
        }
        for (const ClientRequest& request : std::as_const(m_info->requests))
            layout->addWidget(requestCard(request));
    } else {
        auto* spinner = new ProgressSpinner(
            20, [] { return Theme::textSecondary(); }, content);
        spinner->setObjectName(QStringLiteral("intakeSpinner"));
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    // Inserted before the closing stretch; the old content may be the sender of what led here, so it goes later.
    m_column->insertWidget(m_column->count() - 1, content);
    // A layout shows a new child only on the next turn: show it now, so that the content and its state agree.
    content->show();
    // For a moment the column holds the error line, the old content, the new one and the stretch:
    // the count was 3, so the new one went in at index 2. On the first call the count is 2, the
    // index is 1, and there is nothing to take out.
    if (m_content) {
        m_content->hide();
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
}

QWidget* IntakeSheet::linkCard(const QString& url)
{
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 10);
    layout->addWidget(new SectionTitle(QStringLiteral("Votre lien client"), QStringLiteral("link"), content));
    layout->addWidget(secondaryText(
        QStringLiteral(
            "Envoyez ce lien à vos clients (SMS, e-mail, WhatsApp) : ils remplissent eux-mêmes leur fiche et "
            "leur véhicule. Rien n’est ajouté à vos clients avant que vous acceptiez."),
        content));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* link = new LinkRow(
        url, m_environment.workspace, {QStringLiteral("Copier le lien"), QStringLiteral("Aperçu")}, content);
    link->field()->setObjectName(QStringLiteral("intakeLink"));
    link->copyButton()->setObjectName(QStringLiteral("intakeCopy"));
    link->openButton()->setObjectName(QStringLiteral("intakePreview"));
    // The content is made again at each reply: the row keeps the "Copié" of the rows before it.
    if (m_copied)
        link->markCopied();
    connect(link, &LinkRow::linkCopied, this, [this] { m_copied = true; });
    row->addWidget(link, 1);
    auto* renew = new QPushButton(QStringLiteral("Nouveau lien"), content);
    renew->setObjectName(QStringLiteral("intakeRenew"));
    renew->setAutoDefault(false);
    renew->setToolTip(QStringLiteral("Remplace le lien (si l’ancien a circulé trop largement)"));
    GhostButtonStyle::apply(renew, QStringLiteral("arrow.triangle.2.circlepath"));
    connect(renew, &QPushButton::clicked, this, &IntakeSheet::askRenewal);
    row->addWidget(renew, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    CardModifier* wrapper = card(content, 16);
    wrapper->setObjectName(QStringLiteral("intakeLinkCard"));
    return wrapper;
}

QWidget* IntakeSheet::remindersCard(bool reminders)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        new SectionTitle(QStringLiteral("Rappel automatique la veille"), QStringLiteral("bell.fill"), content));
    texts->addWidget(secondaryText(
        QStringLiteral("Vos clients reçoivent un e-mail de rappel la veille d’une intervention « Planifiée » (à votre "
                       "nom ; les réponses vous arrivent)."),
        content));
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(content);
    m_switch->setObjectName(QStringLiteral("intakeReminders"));
    m_switch->setValue(reminders);
    // The switch reports the wanted value; setReminders() sends it and then calls setValue() with
    // the one the server answers.
    connect(m_switch, &ToggleSwitch::valueRequested, this, [this](bool wanted) { setReminders(wanted); });
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    CardModifier* wrapper = card(content, 16);
    wrapper->setObjectName(QStringLiteral("intakeRemindersCard"));
    return wrapper;
}

QWidget* IntakeSheet::requestCard(const ClientRequest& request)
{
    // The lambdas hold copies of the request, because m_info, and with it the list this reference
    // points into, may be replaced before a button is pressed.
    auto* content = new IntakeRequestCard(
        request, [this, request] { askRefusal(request); }, [this, request] { accept(request); });
    content->setBusy(m_busy);
    return card(content, 16);
}

// Makes the dialog without opening it, so that the caller can connect to its end first. The role
// given to the action button is the one the caller's handler compares later: DestructiveRole when
// destructive is true, otherwise AcceptRole. The two must stay in step.
QMessageBox* IntakeSheet::confirmation(
    const QString& title, const QString& message, const QString& action, bool destructive)
{
    QMessageBox* dialog = Confirmation::dialog(this, title, message);
    Confirmation::addChoices(dialog, action, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole)
        ->setObjectName(QStringLiteral("confirmAction"));
    return dialog;
}

void IntakeSheet::askRenewal()
{
    delete m_renewDialog;
    QMessageBox* dialog = confirmation(QStringLiteral("Créer un nouveau lien ?"),
        QStringLiteral("L’ancien lien ne fonctionnera plus : les clients qui l’ont reçu devront utiliser le nouveau."),
        QStringLiteral("Nouveau lien"), false);
    dialog->setObjectName(QStringLiteral("intakeRenewDialog"));
    m_renewDialog = dialog;
    // open() returns at once, so the answer arrives here. clickedButton() is tested first because
    // it is null when no button was clicked.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog->clickedButton() && dialog->buttonRole(dialog->clickedButton()) == QMessageBox::AcceptRole)
            load(renewal());
    });
    dialog->open();
}

void IntakeSheet::askRefusal(const ClientRequest& request)
{
    // The old dialog goes before m_toReject is replaced; otherwise a late answer to it could be
    // taken for one about the new request.
    delete m_refusalDialog;
    m_toReject = request;
    QMessageBox* dialog = confirmation(IntakeCard::refusalTitle(request),
        QStringLiteral("La fiche est effacée sans être ajoutée à vos clients."), QStringLiteral("Refuser"), true);
    dialog->setObjectName(QStringLiteral("intakeRefusalDialog"));
    m_refusalDialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Takes the held request out in one step, so that it is cleared on a cancel as well and
        // one answer uses it at most once.
        const std::optional<ClientRequest> held = std::exchange(m_toReject, std::nullopt);
        if (held && dialog->clickedButton()
            && dialog->buttonRole(dialog->clickedButton()) == QMessageBox::DestructiveRole)
            reject(*held);
    });
    dialog->open();
}

QCoro::Task<void> IntakeSheet::setReminders(bool enabled)
{
    QPointer<IntakeSheet> self(this);
    const std::optional<Session> signedIn = co_await session();
    if (!self || !signedIn)
        co_return;
    const APIResult<bool> reply = co_await signedIn->api.setReminders(enabled, signedIn->token);
    if (!self)
        co_return;
    if (!reply) {
        setError(reply.error().description());
        co_return;
    }
    // m_info is updated as well as the switch, since the next showContent() makes a new switch
    // from it. The switch can be missing here if the phase turned local during the wait.
    if (m_info) {
        m_info->reminders = reply.value();
        if (m_switch)
            m_switch->setValue(reply.value());
    }
}

QCoro::Task<void> IntakeSheet::accept(ClientRequest request)
{
    QPointer<IntakeSheet> self(this);
    // Copied before the first wait: once the server has accepted, the synchronisation and the
    // report to the screen must still take place if the sheet is destroyed meanwhile.
    const QPointer<SyncEngine> sync = m_sync;
    const OnAccepted onAccepted = m_onAccepted;
    const std::optional<Session> signedIn = co_await session();
    // m_busy is tested after the wait for the session: of two quick presses that both get here,
    // the first sets it and the second stops, so only one request is sent.
    if (!self || !signedIn || m_busy)
        co_return;
    setBusy(true);
    const APIResult<QString> reply = co_await signedIn->api.acceptRequest(request.id, signedIn->token);
    if (!reply) {
        if (self) {
            setError(reply.error().description());
            setBusy(false);
        }
        co_return;
    }
    // Waits for a run begun after the acceptance, so that the new client is in the store when the screen hears of
    // it; the engine's end (a sign-out) ends the wait too.
    if (sync)
        co_await sync->syncAndWait();
    if (sync)
        co_await sync->checkRemote();
    if (self)
        self->done(QDialog::Accepted);
    // Runs on the copy, after the sheet has been closed, and also when the sheet no longer exists.
    if (onAccepted)
        onAccepted(reply.value());
    // The callback may have destroyed the sheet, so the pointer is tested once more.
    if (self)
        self->setBusy(false);
}

QCoro::Task<void> IntakeSheet::reject(ClientRequest request)
{
    QPointer<IntakeSheet> self(this);
    const QPointer<SyncEngine> sync = m_sync;
    const std::optional<Session> signedIn = co_await session();
    if (!self || !signedIn)
        co_return;
    const APIResult<void> reply = co_await signedIn->api.rejectRequest(request.id, signedIn->token);
    if (!reply) {
        if (self)
            self->setError(reply.error().description());
        co_return;
    }
    // The form is not taken out of m_info by hand; the list is read again, so that it shows what
    // the server now holds.
    if (self)
        co_await self->load(read());
    if (sync)
        co_await sync->checkRemote();
}

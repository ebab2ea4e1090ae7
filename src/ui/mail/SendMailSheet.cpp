/*
 * Lets the user edit a draft e-mail and send it in one of two ways: send() through the server,
 * offered while signed in and online, or openInMail() through the mail program, which needs no
 * session. The fields write into m_draft as they change, and both ways read from it. refresh()
 * sets the controls from the session, the seller and the m_sending and m_handingOff flags. Both
 * ways wait in coroutines during which the sheet may go: they complete the draft through a copy of
 * onSent, then check that the sheet still lives before touching it.
 */
#include "SendMailSheet.h"

#include "account/AuthStore.h"
#include "billing/BillingService.h"
#include "environment/AppServices.h"
#include "kit/ErrorLine.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/ProgressSpinner.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"
#include "library/FileError.h"
#include "mail/MailHandOff.h"
#include "mail/MailRules.h"
#include "mail/MailSender.h"
#include "model/BillingSettings.h"
#include "model/ModelContext.h"
#include "platform/ByteCount.h"
#include "platform/DesktopWorkspace.h"
#include "platform/Panels.h"
#include "platform/PlatformWords.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// The bytes a file gives when it is read; 0 when it cannot be read.
qint64 readableSize(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.size() : 0;
}

// A copy of the file at target, whole or not at all.
std::optional<FileError> copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return FileError{FileError::Code::cannotRead, source};
    const QByteArray bytes = in.readAll();
    // QSaveFile writes to a temporary file and replaces the target only at commit(): a return
    // before that, a short write included, leaves a file already there as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return FileError{FileError::Code::cannotWrite, target};
    return std::nullopt;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 18); border: none;"));
    return line;
}

} // namespace

SendMailSheet::SendMailSheet(MailDraft draft, Services services, QWidget* parent)
    : Sheet(sheetSize,
        {QStringLiteral("E-mail au client"), QStringLiteral("paperplane.fill"),
            [] { return QStringLiteral("Envoyer"); }},
        parent),
      m_draft(std::move(draft)), m_services(services), m_context(services.context)
{
    // Whatever sends it, the draft is completed once.
    m_draft.onSent = [fired = std::make_shared<bool>(false), onSent = std::move(m_draft.onSent)](bool byServer) {
        // The flag is held by pointer, so copies of this function share it, including those send()
        // and openInMail() take: if both succeed, only the first reaches the caller's onSent. It
        // is set before that call, so a call made from within stops here.
        if (*fired)
            return;
        *fired = true;
        if (onSent)
            onSent(byServer);
    };

    QFormLayout* head = addSection(QString());
    m_to = new QLineEdit(m_draft.to);
    m_to->setObjectName(QStringLiteral("to"));
    head->addRow(QStringLiteral("À"), m_to);
    m_copy = new QCheckBox;
    m_copy->setObjectName(QStringLiteral("copyToMe"));
    m_copy->setChecked(m_copyToMe);
    head->addRow(m_copy);
    m_subject = new QLineEdit(m_draft.subject);
    m_subject->setObjectName(QStringLiteral("subject"));
    head->addRow(QStringLiteral("Objet"), m_subject);

    m_body = new QPlainTextEdit;
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setPlainText(m_draft.body);
    m_body->setMinimumHeight(220);
    addSection(QStringLiteral("Message"))->addRow(m_body);

    QFormLayout* files = addSection(QStringLiteral("Pièces jointes"));
    for (const QString& path : std::as_const(m_draft.attachments))
        files->addRow(attachmentRow(path));

    QFormLayout* notice = addSection(QString());
    m_noticeSection = notice->parentWidget();
    m_notice = KitLabel::make(QString(), Fonts::font(11), Theme::textSecondary(), m_noticeSection);
    m_notice->setObjectName(QStringLiteral("senderNotice"));
    m_notice->setWordWrap(true);
    notice->addRow(m_notice);

    // The cast is unchecked: it holds only while the sheet's own layout is a QVBoxLayout.
    auto* frame = static_cast<QVBoxLayout*>(layout());
    frame->addWidget(otherWays());
    frame->addWidget(divider(this));
    frame->addWidget(bottomBar());

    // A key in "À" only decides whether the address can be sent to; the sender's texts follow the session and
    // the billing settings.
    connect(m_to, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Stored first, since refreshSendable() judges m_draft.to and not the field.
        m_draft.to = text;
        refreshSendable();
    });
    connect(m_subject, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft.subject = text; });
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { m_draft.body = m_body->toPlainText(); });
    connect(m_copy, &QCheckBox::toggled, this, [this](bool on) { m_copyToMe = on; });
    if (m_services.auth) {
        connect(m_services.auth, &AuthStore::phaseChanged, this, &SendMailSheet::refresh);
        connect(m_services.auth, &AuthStore::offlineChanged, this, &SendMailSheet::refresh);
        connect(m_services.auth, &AuthStore::userChanged, this, &SendMailSheet::refresh);
    }
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::billingSettings)
                refresh();
        });
    }
    // Comes last: it writes to controls that otherWays() and bottomBar() create, such as
    // m_copyAddress and m_send.
    refresh();
}

SendMailSheet::~SendMailSheet() = default;

// Builds the sheet from the application's services, with a desktop workspace of its own when the
// environment has none. The sheet deletes itself once closed, so a caller must not use the plain
// pointer past that.
SendMailSheet* SendMailSheet::make(
    MailDraft draft, const AppServices& environment, ModelContext& context, QWidget* parent)
{
    std::unique_ptr<Workspace> ownWorkspace;
    Workspace* workspace = environment.workspace;
    if (!workspace) {
        ownWorkspace = std::make_unique<DesktopWorkspace>();
        workspace = ownWorkspace.get();
    }
    auto handOff = std::make_unique<DesktopMailHandOff>(*workspace);
    auto* sheet = new SendMailSheet(std::move(draft),
        {environment.auth, environment.secrets, &context, handOff.get(), environment.panels, workspace}, parent);
    // The services already hold plain pointers to these objects. Moving a unique_ptr passes on the
    // ownership without moving the object, so the pointers stay valid; m_ownWorkspace stays null
    // when the environment gave its workspace.
    sheet->m_ownWorkspace = std::move(ownWorkspace);
    sheet->m_ownHandOff = std::move(handOff);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    return sheet;
}

// Returns at once with the sheet open; onClosed runs when it finishes, whether the message was
// sent or cancelled.
SendMailSheet* SendMailSheet::open(MailDraft draft, const AppServices& environment, ModelContext& context,
    QWidget* parent, std::function<void()> onClosed)
{
    SendMailSheet* sheet = make(std::move(draft), environment, context, parent);
    if (onClosed)
        connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(onClosed)] { onClosed(); });
    // Qualified because this class's static open() hides QDialog's.
    sheet->QDialog::open();
    return sheet;
}

bool SendMailSheet::isOnline() const
{
    // The order keeps a missing account store from being read, and send() relies on a true answer
    // to use m_services.auth unchecked.
    return m_services.auth && m_services.auth->phase() == AuthStore::Phase::signedIn && !m_services.auth->offline();
}

PartyInfo SendMailSheet::seller() const
{
    // Read afresh on each call, so refresh() and send() work with the settings of that moment;
    // without a context the seller is a default PartyInfo.
    return m_context ? BillingService::currentSettings(*m_context)->seller() : PartyInfo();
}

QWidget* SendMailSheet::attachmentRow(const QString& path)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("attachment"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new SymbolView(
        QStringLiteral("doc.richtext"), [] { return Theme::textSecondary(); }, 14, row));
    // The size is read once, when the row is built; a file that cannot be opened is still listed,
    // with the size 0.
    auto* text
        = KitLabel::make(QFileInfo(path).fileName() + QStringLiteral(" · ") + ByteCount::fileSize(readableSize(path)),
            Fonts::font(12), Qt::white, row);
    text->setObjectName(QStringLiteral("attachmentText"));
    line->addWidget(text, 1);
    return row;
}

QWidget* SendMailSheet::bottomBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 16, 16, 16);

    m_error = new ErrorLine(bar);
    row->addWidget(m_error, 1);
    row->addStretch(0);

    m_cancel = new QPushButton(QStringLiteral("Annuler"), bar);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    GhostButtonStyle::apply(m_cancel);
    // With auto-default off on the other buttons, Return stays with m_send, the default, even when
    // one of them has the focus.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_cancel);

    m_handOff = new QPushButton(PlatformWords::text(PlatformWords::Word::openInMail), bar);
    m_handOff->setObjectName(QStringLiteral("openInMail"));
    GhostButtonStyle::apply(m_handOff, QStringLiteral("envelope"));
    m_handOff->setAutoDefault(false);
    connect(m_handOff, &QPushButton::clicked, this, [this] { openInMail(); });
    row->addWidget(m_handOff);

    m_spinner = new ProgressSpinner(
        ProgressSpinner::smallSize, [] { return Qt::white; }, bar);
    m_spinner->hide();
    row->addWidget(m_spinner);
    m_send = new QPushButton(QStringLiteral("Envoyer"), bar);
    m_send->setObjectName(QStringLiteral("send"));
    PrimaryButtonStyle::apply(m_send);
    m_send->setAutoDefault(false);
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    row->addWidget(m_send);
    return bar;
}

// Hidden until the mail program did not take the message.
QWidget* SendMailSheet::otherWays()
{
    m_otherWays = new QWidget(this);
    m_otherWays->setObjectName(QStringLiteral("otherWays"));
    auto* row = new QHBoxLayout(m_otherWays);
    row->setContentsMargins(16, 0, 16, 12);
    row->addWidget(KitLabel::make(
        QStringLiteral("Pour l’envoyer autrement :"), Fonts::font(11), Theme::textSecondary(), m_otherWays));
    row->addStretch(1);

    m_save = new QPushButton(
        m_draft.attachments.size() > 1 ? QStringLiteral("Enregistrer les PDF…") : QStringLiteral("Enregistrer le PDF…"),
        m_otherWays);
    m_save->setObjectName(QStringLiteral("saveAttachments"));
    GhostButtonStyle::apply(m_save, QStringLiteral("square.and.arrow.down"));
    m_save->setAutoDefault(false);
    // Independent of the hiding of the whole row below: once the row is shown, saving appears only
    // with a panel to ask and something to save.
    m_save->setVisible(m_services.panels && !m_draft.attachments.isEmpty());
    connect(m_save, &QPushButton::clicked, this, [this] { saveAttachments(); });
    row->addWidget(m_save);

    m_copyAddress = new QPushButton(QStringLiteral("Copier l’adresse"), m_otherWays);
    m_copyAddress->setObjectName(QStringLiteral("copyAddress"));
    GhostButtonStyle::apply(m_copyAddress, QStringLiteral("doc.on.doc"));
    m_copyAddress->setAutoDefault(false);
    connect(m_copyAddress, &QPushButton::clicked, this, &SendMailSheet::copyAddress);
    row->addWidget(m_copyAddress);
    m_otherWays->hide();
    return m_otherWays;
}

// Sets the controls from the current state alone, so it can be called again at will. It must
// follow a change of m_sending or m_handingOff, which do not update the controls by themselves.
void SendMailSheet::refresh()
{
    const bool online = isOnline();
    const PartyInfo seller = this->seller();
    const std::optional<ProUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;

    QString copy = QStringLiteral("M’envoyer une copie");
    if (!seller.email.isEmpty())
        copy += QStringLiteral(" (") + seller.email + QLatin1Char(')');
    m_copy->setText(copy);
    // A copy needs the seller's address: without one the box is greyed and its label has no
    // brackets.
    m_copy->setEnabled(!seller.email.isEmpty());
    m_copy->setVisible(online);

    m_notice->setText(QStringLiteral("L’e-mail part au nom de « ") + MailSender::senderLabel(seller, user)
        + QStringLiteral(" » ; les réponses de votre client arrivent dans votre boîte (")
        + MailSender::replyTo(seller, user) + QStringLiteral(")."));
    m_noticeSection->setVisible(online);

    m_send->setVisible(online);
    m_send->setText(m_sending ? QStringLiteral("Envoi…") : QStringLiteral("Envoyer"));
    // One spinner serves both ways. If the session goes offline during a sending it hides along
    // with the button, while a hand-off shows it in either case.
    m_spinner->setVisible((online && m_sending) || m_handingOff);
    m_handOff->setEnabled(!m_handingOff);
    refreshSendable();
}

// Split from refresh() so that typing an address does not look up the billing settings and rebuild
// the texts at each key.
void SendMailSheet::refreshSendable()
{
    const bool address = MailRules::isAddress(m_draft.to);
    m_send->setEnabled(!m_sending && address);
    m_copyAddress->setVisible(m_services.workspace && address);
}

void SendMailSheet::setError(const std::optional<QString>& message)
{
    m_errorMessage = message;
    m_error->setMessage(message);
}

void SendMailSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button, so Escape ends the sheet by the same path as a click on
        // “Annuler”. With a modifier held, the key is left to Sheet.
        m_cancel->click();
        return;
    }
    Sheet::keyPressEvent(event);
}

QCoro::Task<void> SendMailSheet::send()
{
    // Does not rely on the button's state: the session, the address and a sending already waiting
    // are checked again here.
    if (m_sending || !isOnline() || !MailRules::isAddress(m_draft.to))
        co_return;
    QPointer<SendMailSheet> self(this);
    const std::optional<ProUser> user = m_services.auth->user();
    // Built before the wait from the fields as they stand: typing during the sending changes
    // m_draft but not this message.
    const MailSender::Message message = MailSender::message(m_draft, seller(), user, m_copyToMe);
    // Kept apart from the sheet: the e-mail completes its draft even when the sheet is gone by then.
    const std::function<void(bool)> onSent = m_draft.onSent;
    m_sending = true;
    setError(std::nullopt);
    refresh();
    const Result<void, QString> sent = co_await MailSender::send(message, m_services.auth->api(), m_services.secrets);
    if (sent)
        onSent(true);
    // Placed after onSent() because the caller's code, like the wait, may have seen the sheet
    // destroyed. If the sheet is gone, a failure has nowhere to be shown and is dropped.
    if (!self)
        co_return;
    m_sending = false;
    if (sent) {
        accept();
        co_return;
    }
    // A failure keeps the sheet open with the draft as typed, and refresh() gives the button back
    // for another try.
    setError(sent.error());
    refresh();
}

QCoro::Task<void> SendMailSheet::openInMail()
{
    if (m_handingOff)
        co_return;
    // The checks that end with a message come before m_handingOff is set, so the button stays
    // usable after them.
    if (const auto problem = MailRules::headerProblem(m_draft.to, m_draft.subject)) {
        setError(problem);
        co_return;
    }
    if (!m_services.handOff) {
        setError(PlatformWords::text(PlatformWords::Word::mailUnavailable));
        co_return;
    }
    QPointer<SendMailSheet> self(this);
    // Kept apart from the sheet: a message the mail program took completes its draft even when the sheet is gone.
    const std::function<void(bool)> onSent = m_draft.onSent;
    // Text that is not an address is passed on as an empty recipient, to be filled in later in the
    // mail program; send() refuses the same input.
    const QString to = MailRules::isAddress(m_draft.to) ? m_draft.to : QString();
    m_handingOff = true;
    refresh();
    const bool taken = co_await m_services.handOff->compose(to, m_draft.subject, m_draft.body, m_draft.attachments);
    if (taken)
        onSent(false);
    if (!self)
        co_return;
    m_handingOff = false;
    refresh();
    if (taken) {
        accept();
        co_return;
    }
    setError(PlatformWords::text(PlatformWords::Word::mailRefused));
    // Nothing here hides the row again, so it stays through later attempts.
    m_otherWays->show();
}

// Each attachment where the user chooses, for a message written elsewhere (a webmail).
QCoro::Task<void> SendMailSheet::saveAttachments()
{
    if (!m_services.panels)
        co_return;
    QPointer<SendMailSheet> self(this);
    Panels* panels = m_services.panels;
    // The loop walks its own copy, which no change of the draft can touch between one panel and
    // the next.
    const QStringList files = m_draft.attachments;
    for (const QString& file : files) {
        Panels::SaveRequest request;
        request.suggestedName = QFileInfo(file).fileName();
        request.confirmLabel = QStringLiteral("Enregistrer");
        request.fileTypes = {Panels::FileType::pdf};
        const std::optional<QString> target = co_await panels->save(request);
        // A cancelled panel ends the whole run: with three files, cancelling the second leaves the
        // first saved and the third unasked. A failed copy below ends it in the same way.
        if (!self || !target || target->isEmpty())
            co_return;
        if (const std::optional<FileError> failed = copyFile(file, *target)) {
            setError(failed->message());
            co_return;
        }
    }
}

void SendMailSheet::copyAddress()
{
    if (!m_services.workspace)
        return;
    // Copies the address without a check of its own: refreshSendable() shows the button only while
    // the address is valid.
    m_services.workspace->copyToClipboard(m_draft.to);
    m_copyAddress->setText(QStringLiteral("Adresse copiée"));
}

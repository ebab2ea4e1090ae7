/*
 * Shows the link of the agenda subscription as a QR code and a copyable row, and lets the user
 * replace it. presented() and a confirmed renewal both go through load(), which reads the token,
 * calls the server and leaves either a link or an error. refresh() then derives the content from
 * that state with currentContent() and rebuilds the sheet, or only updates the link when one is
 * already shown. dismissed() clears the state, so the next presentation starts again from waiting.
 */
#include "AgendaSubscribeSheet.h"

#include "kit/ProgressSpinner.h"
#include "links/LinkRow.h"

#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "billing/PaymentQR.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The QR code scaled to 160 × 160 without smoothing, so that modules stay sharp, on white inset by 8.
class QRCodeView : public QWidget {
public:
    static constexpr int side = 160;
    static constexpr int inset = 8;

    explicit QRCodeView(QWidget* parent = nullptr) : QWidget(parent)
    {
        // The white margin is part of the widget: 160 + 2 * 8 = 176 on each side.
        setFixedSize(side + 2 * inset, side + 2 * inset);
    }

    void setText(const QString& text)
    {
        const std::optional<QImage> image = PaymentQR::image(text);
        // When no image can be made of the text, a null one replaces the former code, and the view
        // hides rather than show an empty white square.
        m_image = image ? image->scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation) : QImage();
        setVisible(!m_image.isNull());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QPoint(inset, inset), m_image);
    }

private:
    QImage m_image;
};

QLabel* text(const QString& value, const QFont& font, const QColor& colour)
{
    auto* label = KitLabel::make(value, font, colour, nullptr);
    label->setWordWrap(true);
    return label;
}

// Returned without a parent; the layout it is added to gives it one.
QWidget* step(const QString& application, const QString& instructions)
{
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(text(application, Fonts::font(12, QFont::Bold), Qt::white));
    column->addWidget(text(instructions, Fonts::font(12), Theme::textSecondary()));
    return step;
}

} // namespace

AgendaSubscribeSheet::AgendaSubscribeSheet(const AppServices& environment, QWidget* parent)
    : LinkSheetFrame(QStringLiteral("Agenda"), QStringLiteral("calendar"),
        QStringLiteral("S’abonner sur votre téléphone"),
        QStringLiteral("Vos interventions apparaissent dans le calendrier de votre iPhone, Google Agenda ou Outlook, "
                       "avec le client, son téléphone et le véhicule."),
        parent),
      m_environment(environment)
{
    setObjectName(QStringLiteral("agendaSubscribeSheet"));
    refresh();
}

QWidget* AgendaSubscribeSheet::qrCode() const
{
    // isHidden() tells whether the view itself was hidden by setText(). isVisible() would also be
    // false while the sheet is not on screen.
    return m_qr && !m_qr->isHidden() ? m_qr.data() : nullptr;
}

bool AgendaSubscribeSheet::isLocal() const
{
    // A missing account store counts as local. load() relies on this test before it uses `auth`
    // without checking it.
    return !m_environment.auth || m_environment.auth->phase() == AuthStore::Phase::local;
}

void AgendaSubscribeSheet::dismissed()
{
    m_info.reset();
    m_errorMessage.reset();
    // The question must not stay open over a sheet that has been dismissed.
    delete m_renewDialog;
    refresh();
}

void AgendaSubscribeSheet::presented()
{
    // Owned by this presentation: an answer that arrives after the sheet was closed and shown
    // again is dropped, since the new presentation makes its own request.
    load([](APIClient api, QString token) { return api.agendaLink(std::move(token)); }, true);
}

// Runs one server operation and shows its result. The operation is taken by value because the
// coroutine goes on after the caller has returned. Anything may have happened to the sheet during
// an await, so dropped() is tested after each one, before a member is touched.
QCoro::Task<void> AgendaSubscribeSheet::load(Operation operation, bool ownedByPresentation)
{
    if (isLocal())
        co_return;
    const QPointer<AgendaSubscribeSheet> self(this);
    // If the number is 3 here and 4 when the answer comes, an operation owned by its presentation
    // is dropped; a renewal is not.
    const quint64 shown = presentation();
    // A copy in the coroutine's own frame, so the request does not depend on the sheet living
    // until the answer.
    const APIClient api = m_environment.auth->api();
    SecretStore* secrets = m_environment.secrets;
    // `self` is tested first: once the sheet is destroyed, its presentation can no longer be asked
    // for.
    const auto dropped = [&] { return !self || (ownedByPresentation && self->presentation() != shown); };

    // Not awaited inside a conditional expression: GCC 12 destroys such a temporary twice.
    std::optional<QString> token;
    if (secrets)
        token = co_await secrets->read(Keychain::tokenAccount);
    if (!token || dropped())
        co_return;
    const APIResult<LinkInfo> answer = co_await operation(api, *token);
    if (dropped())
        co_return;
    if (answer) {
        m_info = answer.value();
        // The error has to go as well: currentContent() looks at it before the link, so an old one
        // would hide the new answer.
        m_errorMessage.reset();
    } else {
        // m_info is left alone, yet the error is what shows, until a later success or a dismissal
        // clears it.
        m_errorMessage = answer.error().description();
    }
    refresh();
}

void AgendaSubscribeSheet::confirmRenewal()
{
    // At most one question exists at a time; an earlier one is removed before the new one is made.
    delete m_renewDialog;
    const QString title = QStringLiteral("Créer un nouveau lien ?");
    auto* dialog = new QMessageBox(QMessageBox::Question, title, title, QMessageBox::NoButton, this);
    m_renewDialog = dialog;
    dialog->setObjectName(QStringLiteral("renewDialog"));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(
        QStringLiteral("L’ancien lien cessera de fonctionner : réabonnez vos agendas avec le nouveau."));
    QPushButton* renew = dialog->addButton(QStringLiteral("Nouveau lien"), QMessageBox::AcceptRole);
    renew->setObjectName(QStringLiteral("confirmRenew"));
    dialog->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // Only the renewal button starts the request; "Annuler" and any other way of closing leave the
    // link as it is.
    connect(dialog, &QDialog::finished, this, [this, dialog, renew] {
        if (dialog->clickedButton() != renew)
            return;
        // Not owned by the presentation: a renewal makes the old link stop working, so its answer
        // is kept even if the sheet was closed and shown again meanwhile.
        load([](APIClient api, QString token) { return api.renewAgendaLink(std::move(token)); }, false);
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// The order decides when several hold: local use hides everything else, and an error hides a link
// obtained earlier. Waiting is what remains when there is neither.
AgendaSubscribeSheet::Content AgendaSubscribeSheet::currentContent() const
{
    if (isLocal())
        return Content::local;
    if (m_errorMessage)
        return Content::failed;
    if (m_info)
        return Content::ready;
    return Content::waiting;
}

void AgendaSubscribeSheet::refresh()
{
    const Content content = currentContent();
    // A new answer keeps the link row in place, so that its "Copié" stays.
    if (content == Content::ready && m_shown == Content::ready && m_row && m_qr) {
        // The cast holds because m_qr is set in readyContent(), to a QRCodeView. The code leads to
        // the page when the answer has one and to the link itself otherwise, while the row shows
        // the link in both cases.
        static_cast<QRCodeView*>(m_qr.data())->setText(m_info->page.value_or(m_info->url));
        m_row->setUrl(m_info->url);
        fitHeight();
        return;
    }
    m_shown = content;
    // Any other change rebuilds the content from nothing, as from an error back to a link.
    clearContent();
    switch (content) {
    case Content::local: {
        QWidget* shown = notice(QStringLiteral("L’abonnement à l’agenda nécessite un compte espace pro : vos "
                                               "interventions sont publiées depuis le serveur. Connectez-vous (menu "
                                               "du compte) pour l’utiliser."),
            QStringLiteral("info.circle.fill"), Theme::accent);
        shown->setObjectName(QStringLiteral("localNotice"));
        addContent(shown);
        break;
    }
    case Content::failed: {
        QWidget* shown = notice(*m_errorMessage, QStringLiteral("exclamationmark.triangle.fill"), Theme::linkError);
        shown->setObjectName(QStringLiteral("errorNotice"));
        addContent(shown);
        break;
    }
    case Content::ready:
        addContent(readyContent());
        break;
    case Content::waiting: {
        auto* spinner = new ProgressSpinner(ProgressSpinner::smallSize, [] { return QColor(Qt::white); });
        spinner->setObjectName(QStringLiteral("spinner"));
        addContent(spinner, Qt::AlignHCenter);
        break;
    }
    }
    fitHeight();
}

// Needs m_info to be set, which holds because refresh() calls it only for Content::ready. It
// leaves m_qr and m_row pointing at the new widgets, so that the next refresh() can update them in
// place.
QWidget* AgendaSubscribeSheet::readyContent()
{
    auto* ready = new QWidget;
    ready->setObjectName(QStringLiteral("ready"));
    auto* column = new QVBoxLayout(ready);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* scan = new QWidget;
    auto* scanRow = new QHBoxLayout(scan);
    scanRow->setContentsMargins(0, 0, 0, 0);
    scanRow->setSpacing(16);
    // Given its parent before setText(), which makes the view visible: without one it would open
    // as a window of its own.
    auto* qr = new QRCodeView(scan);
    qr->setObjectName(QStringLiteral("agendaQR"));
    qr->setText(m_info->page.value_or(m_info->url));
    m_qr = qr;
    scanRow->addWidget(qr, 0, Qt::AlignVCenter);
    auto* explanation = new QVBoxLayout;
    explanation->setSpacing(8);
    explanation->addWidget(new SectionTitle(QStringLiteral("Scannez avec votre téléphone"), QStringLiteral("iphone")));
    explanation->addWidget(text(QStringLiteral("Ouvrez l’appareil photo de votre iPhone ou Android, visez ce QR code "
                                               "puis touchez le lien : une page vous propose d’ajouter l’agenda en "
                                               "un clic (Calendrier Apple ou Google Agenda)."),
        Fonts::font(12), Theme::textSecondary()));
    scanRow->addLayout(explanation, 1);
    scanRow->setAlignment(explanation, Qt::AlignVCenter);
    column->addWidget(card(scan, 16));

    auto* linkLine = new QHBoxLayout;
    linkLine->setSpacing(8);
    m_row = new LinkRow(m_info->url, m_environment.workspace);
    linkLine->addWidget(m_row, 1);
    auto* renew = new QPushButton(QStringLiteral("Nouveau lien"));
    renew->setObjectName(QStringLiteral("renewLink"));
    // In a dialog a push button is otherwise an automatic default, and Return could press it.
    renew->setAutoDefault(false);
    renew->setToolTip(QStringLiteral("Si le lien a été partagé par erreur"));
    GhostButtonStyle::apply(renew, QStringLiteral("arrow.triangle.2.circlepath"));
    connect(renew, &QPushButton::clicked, this, &AgendaSubscribeSheet::confirmRenewal);
    linkLine->addWidget(renew, 0, Qt::AlignVCenter);
    column->addLayout(linkLine);

    // From here on the texts are fixed and speak only of the link above, so a renewed link needs
    // no change to them.
    column->addWidget(text(QStringLiteral("Ou à la main, avec le lien ci-dessus :"), Fonts::font(12, Fonts::semibold),
        Theme::textMuted()));
    column->addWidget(step(QStringLiteral("iPhone / iPad"),
        QStringLiteral("Réglages › Calendrier › Comptes › Ajouter un compte › Autre › Ajouter un calendrier avec "
                       "abonnement, puis collez le lien.")));
    column->addWidget(step(QStringLiteral("Mac (Calendrier)"),
        QStringLiteral("Fichier › Nouvel abonnement à un calendrier…, puis collez le lien.")));
    column->addWidget(step(QStringLiteral("Google Agenda"),
        QStringLiteral("Sur ordinateur : « Autres agendas » › + › « À partir de l’URL », puis collez le lien.")));
    column->addWidget(step(QStringLiteral("Outlook"),
        QStringLiteral("Calendrier › Ajouter un calendrier › S’abonner à partir du web, puis collez le lien.")));
    column->addWidget(text(QStringLiteral("Les agendas se mettent à jour d’eux-mêmes (de quelques minutes à quelques "
                                          "heures selon l’application). Les interventions annulées n’apparaissent "
                                          "pas."),
        Fonts::font(12), Theme::textMuted()));
    return ready;
}

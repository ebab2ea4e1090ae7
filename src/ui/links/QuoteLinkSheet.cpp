/*
 * Fetches a quote's public link and shows one of three contents: an error, the link with an
 * optional state notice, or a spinner while neither is known. The frame calls presented() on
 * showing, which starts load(); the reply fills m_info or m_errorMessage, and refresh() rebuilds
 * the content from those two. Closing empties both through dismissed(), so the next opening starts
 * from the spinner and asks again.
 */
#include "QuoteLinkSheet.h"

#include "kit/ProgressSpinner.h"
#include "links/LinkRow.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "account/AuthStore.h"
#include "model/BillingDocument.h"
#include "sync/PublicLinks.h"
#include "sync/SyncEngine.h"

#include <QLabel>

namespace {

QString sectionOf(const BillingDocument& document)
{
    // A quote without a number is headed by the bare word.
    return QStringLiteral("Devis ") + document.number().value_or(QString());
}

} // namespace

std::optional<QuoteLinkSheet::StateNotice> QuoteLinkSheet::stateNotice(const std::optional<QString>& state)
{
    if (!state)
        return std::nullopt;
    if (*state == u"accepted" || *state == u"invoiced")
        return StateNotice{QStringLiteral("Ce devis a déjà été accepté."), QStringLiteral("checkmark.circle.fill"),
            StateNotice::Tone::success};
    if (*state == u"refused")
        return StateNotice{QStringLiteral("Ce devis a été refusé : la page ne permet plus de répondre."),
            QStringLiteral("info.circle.fill"), StateNotice::Tone::accent};
    if (*state == u"expired")
        return StateNotice{
            QStringLiteral("Ce devis a dépassé sa date de validité : le client ne peut plus l’accepter en ligne."),
            QStringLiteral("exclamationmark.triangle.fill"), StateNotice::Tone::accent};
    return std::nullopt;
}

// The base class is initialised first, so sectionOf() reads the document before m_document takes
// the pointer over.
QuoteLinkSheet::QuoteLinkSheet(
    std::shared_ptr<BillingDocument> document, const AppServices& environment, SyncEngine* sync, QWidget* parent)
    : LinkSheetFrame(sectionOf(*document), QStringLiteral("link"), QStringLiteral("Acceptation en ligne"),
        QStringLiteral("Votre client consulte le devis sur une page à vos couleurs et l’accepte (ou le refuse) en "
                       "un clic. Le statut se met à jour dans toutes vos apps et vous êtes prévenu par e-mail."),
        parent),
      m_document(std::move(document)), m_environment(environment), m_sync(sync)
{
    setObjectName(QStringLiteral("quoteLinkSheet"));
    refresh();
}

void QuoteLinkSheet::dismissed()
{
    m_info.reset();
    m_errorMessage.reset();
    refresh();
}

void QuoteLinkSheet::presented()
{
    load();
}

QCoro::Task<void> QuoteLinkSheet::load()
{
    const QPointer<QuoteLinkSheet> self(this);
    // Taken before the wait: a load started at 0 finds 1 if the sheet was closed meanwhile, even
    // when it is open again, and then leaves the newer load's state alone.
    const quint64 shown = presentation();
    // This failure stands when there is no account store: the sheet then shows the offline error
    // without asking for a link.
    Result<LinkInfo, PublicLinks::Failure> link(PublicLinks::Failure(PublicLinks::LinkError::offline));
    if (m_environment.auth)
        link = co_await PublicLinks::quote(m_document, m_sync, m_environment.auth->api(), m_environment.secrets);
    // self is tested first, since presentation() reads a member of the sheet.
    if (!self || presentation() != shown)
        co_return;
    if (link)
        m_info = link.value();
    else
        m_errorMessage = PublicLinks::description(link.error());
    refresh();
}

void QuoteLinkSheet::refresh()
{
    clearContent();
    // The error is tested first, so it would win if both were set; each load() sets only one of
    // them.
    if (m_errorMessage) {
        QWidget* error = notice(*m_errorMessage, QStringLiteral("exclamationmark.triangle.fill"), Theme::linkError);
        error->setObjectName(QStringLiteral("errorNotice"));
        addContent(error);
    } else if (m_info) {
        if (const std::optional<StateNotice> state = stateNotice(m_info->state)) {
            const auto colour = state->tone == StateNotice::Tone::success ? Theme::success : Theme::accent;
            QWidget* shown = notice(state->text, state->systemImage, colour);
            shown->setObjectName(QStringLiteral("stateNotice"));
            addContent(shown);
        }
        // The previous row went with clearContent(); m_row, a QPointer, became null then and stays
        // so while the error or the spinner shows.
        m_row = new LinkRow(m_info->url, m_environment.workspace);
        addContent(m_row);
        auto* note = KitLabel::make(
            QStringLiteral("Le lien est aussi ajouté automatiquement à l’e-mail quand vous envoyez le devis."),
            Fonts::font(12), Theme::textSecondary(), nullptr);
        note->setObjectName(QStringLiteral("emailNote"));
        note->setWordWrap(true);
        addContent(note);
    } else {
        auto* spinner = new ProgressSpinner(ProgressSpinner::smallSize, [] { return QColor(Qt::white); });
        spinner->setObjectName(QStringLiteral("spinner"));
        addContent(spinner, Qt::AlignHCenter);
    }
    fitHeight();
}

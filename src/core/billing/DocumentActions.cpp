/*
 * Turns a document's condition into the ordered row of editor buttons. State::of copies the
 * relevant facts out of the document and joins them with those the caller supplies; actions then
 * works from that copy and the available operations alone, so equal inputs give equal rows. Having
 * a number, not the status, is what separates a draft from the rest.
 */
#include "DocumentActions.h"

#include "model/BillingDocument.h"

namespace DocumentActions {

namespace {

QString validateLabel(DocumentKind kind)
{
    // Without a default, a compiler that checks enum switches can point out a kind that has no
    // label; the empty string covers a value outside the enum.
    switch (kind) {
    case DocumentKind::quote:
        return QStringLiteral("Valider le devis");
    case DocumentKind::invoice:
        return QStringLiteral("Valider la facture");
    case DocumentKind::credit:
        return QStringLiteral("Valider la note");
    }
    return QString();
}

} // namespace

State State::of(const BillingDocument& document, const QDateTime& now, bool local, bool validating, bool preparingMail)
{
    State state;
    state.kind = document.kind();
    state.status = document.status();
    state.numbered = document.number().has_value();
    state.local = local;
    state.buyerHasVatNumber = !document.buyerInfo().vatNumber.isEmpty();
    state.sent = document.sentAt().has_value();
    state.reminderCount = document.reminderCount();
    state.overdue = document.isOverdue(now);
    state.validating = validating;
    state.preparingMail = preparingMail;
    return state;
}

// The order of the appends is the order of the row. An overdue invoice with a number, sent and
// reminded once, whose buyer has a VAT number, gives with everything available: PDF, "Second
// rappel", "Renvoyer", "Peppol (UBL)", "Note de crédit".
QList<Action> actions(const State& state, const Available& available)
{
    QList<Action> row;
    // A document still waiting for its number counts as a draft here, so during a validation it
    // keeps the draft's buttons, less the deletion.
    const bool editable = !state.numbered;
    // Accepted, refused and pending quotes all count as open, so a refused one can still change
    // its outcome or be converted.
    const bool openQuote
        = state.numbered && state.kind == DocumentKind::quote && state.status != DocumentStatus::invoiced;

    if (available.pdf)
        row.append({Item::pdf, editable ? QStringLiteral("Aperçu PDF") : QStringLiteral("PDF"),
            QStringLiteral("doc.richtext"), {}});
    if (available.mail && state.numbered && state.overdue)
        row.append({Item::reminder, reminderLabel(state.reminderCount), QStringLiteral("bell.badge.fill"), {}});
    if (available.mail && state.numbered) {
        Action send{Item::send, state.sent ? QStringLiteral("Renvoyer") : QStringLiteral("Envoyer"),
            QStringLiteral("paperplane.fill"), {}};
        send.enabled = !state.preparingMail;
        send.busy = state.preparingMail;
        row.append(send);
    }
    if (available.quoteLink && openQuote && !state.local)
        row.append({Item::quoteLink, QStringLiteral("Lien client"), QStringLiteral("link"),
            QStringLiteral("Page où votre client consulte et accepte le devis en ligne")});
    if (available.peppol && state.numbered && state.kind != DocumentKind::quote && state.buyerHasVatNumber)
        row.append({Item::peppol, QStringLiteral("Peppol (UBL)"), QStringLiteral("network"),
            QStringLiteral("Facture électronique au format Peppol BIS 3.0, à transmettre via votre plateforme "
                           "Peppol")});
    // A draft being numbered cannot be deleted: the number would be lost with it.
    if (editable && !state.validating) {
        Action remove{Item::remove, QStringLiteral("Supprimer"), QStringLiteral("trash"), {}};
        remove.destructive = true;
        row.append(remove);
    }
    if (editable) {
        Action validate{Item::validate, validateLabel(state.kind), {}, {}};
        validate.primary = true;
        // The button stays in the row, busy and disabled, so that it cannot start a second
        // validation while the first is under way.
        validate.enabled = !state.validating;
        validate.busy = state.validating;
        row.append(validate);
    }
    if (state.numbered && state.kind == DocumentKind::invoice && state.status != DocumentStatus::credited)
        row.append(
            {Item::creditNote, QStringLiteral("Note de crédit"), QStringLiteral("arrow.uturn.backward.circle"), {}});
    if (openQuote) {
        row.append({Item::outcome, QStringLiteral("Résultat"), {}, {}});
        Action convert{
            Item::convert, QStringLiteral("Convertir en facture"), QStringLiteral("arrow.right.doc.on.clipboard"), {}};
        convert.primary = true;
        row.append(convert);
    }
    return row;
}

// The count is of reminders already made and the label names the next one: after 1 the button
// reads "Second rappel".
QString reminderLabel(qint64 reminderCount)
{
    if (reminderCount <= 0)
        return QStringLiteral("Rappel");
    if (reminderCount == 1)
        return QStringLiteral("Second rappel");
    return QStringLiteral("Mise en demeure");
}

// "En attente" maps back to issued, so choosing it takes back an earlier acceptance or refusal.
QList<Outcome> outcomes()
{
    return {
        {QStringLiteral("Accepté"), DocumentStatus::accepted},
        {QStringLiteral("Refusé"), DocumentStatus::refused},
        {QStringLiteral("En attente"), DocumentStatus::issued},
    };
}

} // namespace DocumentActions

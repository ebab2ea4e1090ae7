/*
 * Builds the French wording around the document editor from the document's current values,
 * changing nothing in it. The functions that depend on a document return pieces with a tone, and
 * leave out whatever does not apply, so the screen only has to lay them out and map tones to
 * colours. Amounts and dates go through Money and Format, and the credited excess comes from
 * InvoiceCredits.
 */
#include "DocumentEditorTexts.h"

#include "billing/BillingService.h"
#include "billing/InvoiceCredits.h"
#include "model/BillingDocument.h"
#include "model/DocumentKindLabel.h"
#include "platform/Format.h"
#include "platform/Money.h"

namespace DocumentEditorTexts {

QString title(DocumentKind kind)
{
    return documentKindLabel(kind);
}

QString numberText(const BillingDocument& document)
{
    return document.number().value_or(QStringLiteral("BROUILLON"));
}

// Pieces are appended in display order, and each one after the issue date carries its own leading
// "·", so the screen adds no separator.
QList<DatePiece> datesRow(const BillingDocument& document, const QDateTime& now)
{
    QList<DatePiece> pieces;
    const DocumentKind kind = document.kind();
    const DocumentStatus status = document.status();
    if (const auto& issued = document.issueDate())
        pieces.append({QStringLiteral("Émis le ") + Format::date(*issued, false)});
    // Requiring the issued status makes the due date disappear once the invoice is paid or
    // credited, when it no longer calls for anything.
    if (const auto& due = document.dueDate(); due && kind == DocumentKind::invoice && status == DocumentStatus::issued)
        pieces.append({QStringLiteral("· échéance ") + Format::date(*due, false),
            document.isOverdue(now) ? Tone::overdue : Tone::secondary});
    if (const auto& sent = document.sentAt())
        pieces.append({QStringLiteral("· envoyé le ") + Format::date(*sent, false)});
    // Needs both a date and a count of at least 1, as the text states the two together.
    if (const auto& reminded = document.lastReminderAt(); reminded && document.reminderCount() >= 1)
        pieces.append({QStringLiteral("· ") + reminderLabel(document.reminderCount()) + QStringLiteral(" le ")
                + Format::date(*reminded, false),
            Tone::accent});
    if (const auto& valid = document.validUntil();
        valid && kind == DocumentKind::quote && status == DocumentStatus::issued)
        pieces.append({QStringLiteral("· valable jusqu’au ") + Format::date(*valid, false)});
    return pieces;
}

QString excessText(qint64 excessCents)
{
    return Money::format(excessCents) + QStringLiteral(" crédités en trop");
}

// Tells how many reminders were made, whereas the function of the same name in DocumentActions
// names the one to make next: after one reminder this gives "1 rappel" and the button "Second
// rappel".
QString reminderLabel(qint64 count)
{
    if (count == 3)
        return QStringLiteral("mise en demeure");
    return QString::number(count) + QStringLiteral(" rappel") + (count >= 2 ? QStringLiteral("s") : QString());
}

QList<Notice> relatedNotices(const BillingDocument& document)
{
    QList<Notice> notices;
    if (const auto& related = document.relatedNumber()) {
        QString text;
        // The related number is that of the credited invoice for a credit note; for the other
        // kinds it is read as the quote the document came from.
        if (document.kind() == DocumentKind::credit) {
            text = QStringLiteral("Crédite la facture ") + *related;
            if (const auto& date = document.relatedDate())
                text += QStringLiteral(" du ") + Format::date(*date, false);
        } else {
            text = QStringLiteral("Issue du devis ") + *related;
        }
        notices.append({text, QStringLiteral("link"), Tone::secondary});
    }
    // The amount credited is shown for invoices only, and from one cent on; a credit note ends
    // here with at most its link to the invoice.
    if (document.kind() != DocumentKind::invoice || document.creditedCents() < 1)
        return notices;
    const QString credited = QStringLiteral("Créditée à hauteur de ") + Money::format(document.creditedCents());
    // With a total of 12100 cents and 15000 credited, the excess is 2900 and the warning names all
    // three amounts. Credits up to the total give an excess of 0 and the plain notice.
    if (const qint64 excess = InvoiceCredits::excessCents(document); excess > 0)
        notices.append(
            {credited + QStringLiteral(" pour un total de ") + Money::format(BillingService::grossCents(document))
                    + QStringLiteral(" : ") + excessText(excess) + u'.',
                QStringLiteral("exclamationmark.triangle.fill"), Tone::overdue});
    else
        notices.append({credited, QStringLiteral("arrow.uturn.backward.circle"), Tone::accent});
    return notices;
}

std::optional<Notice> peppolNotice(const BillingDocument& document)
{
    if (document.kind() == DocumentKind::quote)
        return std::nullopt;
    // The country is judged by the VAT number's prefix, in either case: "be…" counts, while a
    // number typed without its prefix, or none at all, gives no notice.
    if (!document.buyerInfo().vatNumber.toUpper().startsWith(QStringLiteral("BE")))
        return std::nullopt;
    return Notice{QStringLiteral("Client assujetti belge : depuis le 1er janvier 2026, la facture doit aussi être "
                                 "transmise au format électronique Peppol (le PDF seul ne suffit pas). Après "
                                 "validation, exportez le fichier « Peppol (UBL) » et transmettez-le via votre "
                                 "plateforme Peppol."),
        QStringLiteral("info.circle.fill"), Tone::accent};
}

QString validateTitle(DocumentKind kind)
{
    QString what;
    // The demonstrative agrees in gender with the noun, so each kind supplies both words together.
    switch (kind) {
    case DocumentKind::quote:
        what = QStringLiteral("ce devis");
        break;
    case DocumentKind::invoice:
        what = QStringLiteral("cette facture");
        break;
    case DocumentKind::credit:
        what = QStringLiteral("cette note de crédit");
        break;
    }
    return QStringLiteral("Valider ") + what + QStringLiteral(" ?");
}

QString validateMessage(DocumentKind kind, bool local)
{
    // This sentence is left without its final punctuation, because an invoice continues it with
    // the way to correct a mistake and the other kinds just close it.
    QString message = QStringLiteral("Le document reçoit son numéro définitif, daté d’aujourd’hui. Il ne pourra plus "
                                     "être modifié ni supprimé");
    message += kind == DocumentKind::invoice ? QStringLiteral(" : une correction se fera par note de crédit.")
                                             : QStringLiteral(".");
    if (!local)
        message += QStringLiteral("\nUne connexion internet est nécessaire (numéro attribué par le serveur).");
    return message;
}

} // namespace DocumentEditorTexts

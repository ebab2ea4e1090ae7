/*
 * Words a document's status in French, looking at the kind only where the wording differs: an
 * issued quote reads as sent, an issued invoice as still to pay.
 */
#include "DocumentStatus.h"

QString documentStatusLabel(DocumentStatus status, DocumentKind kind)
{
    switch (status) {
    case DocumentStatus::draft:
        return QStringLiteral("Brouillon");
    case DocumentStatus::issued:
        switch (kind) {
        case DocumentKind::quote:
            return QStringLiteral("Envoyé");
        case DocumentKind::invoice:
            return QStringLiteral("À payer");
        case DocumentKind::credit:
            return QStringLiteral("Émise");
        }
        // Reached only for a kind outside the enumeration, which then takes the draft label at the
        // end.
        break;
    case DocumentStatus::accepted:
        return QStringLiteral("Accepté");
    case DocumentStatus::refused:
        return QStringLiteral("Refusé");
    case DocumentStatus::invoiced:
        return QStringLiteral("Facturé");
    case DocumentStatus::paid:
        return kind == DocumentKind::credit ? QStringLiteral("Remboursée") : QStringLiteral("Payée");
    case DocumentStatus::credited:
        return QStringLiteral("Créditée");
    }
    return QStringLiteral("Brouillon");
}

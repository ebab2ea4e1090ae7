/*
 * Gives each reason for refusing an electronic invoice its French sentence, with the stored VAT
 * number quoted where the buyer's identifier is at fault.
 */
#include "PeppolError.h"

QString PeppolError::message() const
{
    switch (code) {
    case Code::quote:
        return QStringLiteral("Un devis ne s’envoie pas par Peppol.");
    case Code::notIssued:
        return QStringLiteral("Validez d’abord le document.");
    case Code::sellerVat:
        return QStringLiteral(
            "Votre numéro de TVA doit être renseigné (BE0123456789) dans les réglages de facturation.");
    case Code::buyerIdentifier:
        // A missing number and one that gives no address share this code; only vatNumber tells
        // them apart.
        if (vatNumber.isEmpty())
            return QStringLiteral("Le client n’a pas de numéro de TVA : Peppol concerne les clients professionnels.");
        return QStringLiteral("Identifiant Peppol inconnu pour le numéro de TVA « ") + vatNumber
            + QStringLiteral(" ».");
    case Code::noLines:
        return QStringLiteral("Un document sans ligne ne s’envoie pas par Peppol.");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

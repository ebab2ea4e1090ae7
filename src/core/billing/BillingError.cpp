/*
 * Words a billing refusal as the French sentence the user reads. It works from the error object
 * alone: the code picks the text, and three codes complete it with the data their factory
 * functions stored, namely the missing seller fields, the amount left to credit and the pattern's
 * problem. An error of those three built through the plain factory instead would have nothing to
 * fill in.
 */
#include "BillingError.h"

#include "platform/Money.h"

QString BillingError::message() const
{
    switch (code) {
    case Code::notDraft:
        return QStringLiteral("Ce document est déjà validé.");
    case Code::noLines:
        return QStringLiteral("Ajoutez au moins une ligne.");
    case Code::zeroTotal:
        return QStringLiteral("Le total du document est nul.");
    case Code::noBuyer:
        return QStringLiteral("Choisissez le client.");
    case Code::sellerIncomplete:
        // The labels are joined in the order they were stored and closed with a full stop: two
        // labels A and B end the sentence with "A, B.".
        return QStringLiteral("Complétez d’abord vos coordonnées de facturation : ")
            + missingFields.join(QStringLiteral(", ")) + u'.';
    case Code::invoiceNotIssued:
        return QStringLiteral("La facture à créditer doit être validée.");
    // The amount is what remained before this credit note: an invoice of 12100 cents with 2100
    // already credited reports 10000.
    case Code::creditTooHigh:
        return QStringLiteral("Une note de crédit ne peut pas dépasser le montant restant de la facture (")
            + Money::format(availableCents) + QStringLiteral(").");
    // The pattern check has already worded the problem for the user, so it passes through
    // unchanged.
    case Code::invalidPattern:
        return problem;
    case Code::needsConnection:
        return QStringLiteral("Connexion internet nécessaire : en mode en ligne, le numéro est attribué par le "
                              "serveur pour garantir une série continue et sans doublon.");
    case Code::creditNotPositive:
        return QStringLiteral("Le total d’une note de crédit doit être positif : elle ne peut que réduire le "
                              "montant de la facture.");
    case Code::validationInProgress:
        return QStringLiteral("Ce document est déjà en cours de validation.");
    case Code::documentGone:
        return QStringLiteral("Ce document a été supprimé pendant sa validation.");
    case Code::counterExhausted:
        return QStringLiteral("Le compteur de cette série est arrivé à sa limite : aucun nouveau numéro ne peut être "
                              "attribué. Changez le format de numérotation dans les réglages de facturation.");
    case Code::serverTimedOut:
        return QStringLiteral("Le serveur n’a pas répondu à temps : le document reste un brouillon. Réessayez dans "
                              "un instant.");
    case Code::invoiceNotUpToDate:
        return QStringLiteral("La facture à créditer n’a pas pu être mise à jour depuis le compte : un autre poste "
                              "l’a peut-être déjà créditée. Réessayez quand la synchronisation aboutit.");
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here and yields
    // an empty text.
    return {};
}

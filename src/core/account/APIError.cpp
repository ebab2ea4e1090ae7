/*
 * Gives the text shown for an account error: fixed sentences for the two kinds made with an empty
 * message, the stored message for the rest.
 */
#include "APIError.h"

APIError APIError::unreadableData()
{
    return make(
        Kind::unreadableData, QStringLiteral("Les données n’ont pas pu être lues car leur format est incorrect."));
}

QString APIError::description() const
{
    switch (kind) {
    case Kind::network:
        return QStringLiteral("Serveur injoignable. Vérifiez votre connexion internet.");
    case Kind::invalidResponse:
        return QStringLiteral("Réponse inattendue du serveur.");
    case Kind::unauthorized:
    case Kind::unverified:
    case Kind::validation:
    case Kind::server:
    case Kind::unreadableData:
        return message;
    }
    // Reached only by a value outside the enumeration.
    return message;
}

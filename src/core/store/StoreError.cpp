/*
 * Turns an error code into the French sentence for the user, adding the detail for cannotOpen,
 * damaged and saveFailed only.
 */
#include "StoreError.h"

QString StoreError::message() const
{
    // The space and parentheses belong to the detail, so an empty one leaves no trace: "disk full"
    // gives "… enregistrées (disk full).", none gives "… enregistrées."
    const QString withDetail = m_detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_detail);
    switch (m_code) {
    case Code::folderMissing:
        return QStringLiteral("Le dossier de la bibliothèque est introuvable.");
    case Code::cannotOpen:
        return QStringLiteral("Le fichier de la bibliothèque ne peut pas être ouvert%1.").arg(withDetail);
    case Code::notAStore:
        return QStringLiteral("Le fichier « Mervalon.store » n’est pas une bibliothèque Mervalon.");
    case Code::unsupportedVersion:
        return QStringLiteral("La bibliothèque a été enregistrée par une autre version de Mervalon.");
    case Code::damaged:
        return QStringLiteral("Le fichier de la bibliothèque est endommagé%1.").arg(withDetail);
    case Code::readOnly:
        return QStringLiteral("La bibliothèque est en lecture seule : les modifications ne pourraient pas y être "
                              "enregistrées.");
    case Code::inUse:
        return QStringLiteral("Le fichier de la bibliothèque est utilisé par un autre programme.");
    case Code::openElsewhere:
        return QStringLiteral("La bibliothèque est déjà ouverte dans une autre fenêtre de Mervalon.");
    case Code::saveFailed:
        return QStringLiteral("Les modifications n’ont pas pu être enregistrées%1.").arg(withDetail);
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers that
    // check enum switches can report a code added without its message.
    return QString();
}

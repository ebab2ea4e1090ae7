/*
 * Builds the French sentence for a failed file operation from its code and its path, which for
 * some codes holds a name or another message instead of a path.
 */
#include "FileError.h"

#include <QDir>
#include <QFileInfo>

// French typography: a no-break space inside the quotation marks and before the colon.
QString FileError::message() const
{
    // A path ending in a slash has an empty file name, so the whole path is shown instead:
    // "/media/usb/" stays as it is, while "/media/usb/a.bin" gives "a.bin".
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    // There is no default branch, so a compiler that checks enum switches can point out a new code
    // that has no sentence.
    switch (code) {
    case Code::invalidName:
        return QStringLiteral("Le nom de fichier «\u00A0%1\u00A0» n'est pas utilisable.").arg(path);
    case Code::invalidIdentifier:
        return QStringLiteral("L'identifiant «\u00A0%1\u00A0» n'est pas valide.").arg(path);
    case Code::cannotCreateFolder:
        return QStringLiteral("Impossible de créer le dossier «\u00A0%1\u00A0».").arg(name);
    case Code::cannotRead:
        return QStringLiteral("Impossible de lire le fichier «\u00A0%1\u00A0».").arg(name);
    case Code::cannotWrite:
        return QStringLiteral("Impossible d'enregistrer le fichier «\u00A0%1\u00A0».").arg(name);
    case Code::cannotCopy:
        return QStringLiteral("Impossible de copier le fichier «\u00A0%1\u00A0».").arg(name);
    case Code::sameFile:
        return QStringLiteral("Le fichier ne peut pas être exporté sur lui-même.");
    case Code::backupExists:
        return QStringLiteral("Le dossier «\u00A0%1\u00A0» existe déjà.").arg(name);
    case Code::backupInsideLibrary:
        return QStringLiteral("La sauvegarde ne peut pas être enregistrée dans le dossier de la bibliothèque.");
    case Code::receiptChanged:
        // Uses path, not name: it holds the expense's name here, and a slash in it would cut the
        // text, "Pneus 205/55" becoming "55".
        return QStringLiteral("Le justificatif de la dépense «\u00A0%1\u00A0» a été modifié sur le disque depuis son "
                              "ajout\u00A0: joignez-le à nouveau à la dépense avant d'exporter.")
            .arg(path);
    case Code::writtenNotOpened:
        return QStringLiteral("Le fichier est enregistré dans «\u00A0%1\u00A0», mais aucune application n'a pu "
                              "l'ouvrir.")
            .arg(QDir::toNativeSeparators(path));
    case Code::notSaved:
        return QStringLiteral("Les modifications en cours n'ont pas pu être enregistrées avant la sauvegarde\u00A0: %1")
            .arg(path);
    }
    return {};
}

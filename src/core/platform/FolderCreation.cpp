/*
 * Makes a folder along with its missing parents and, on failure, explains why in French. make
 * stops at the first part it cannot get past; reasonOf sorts the system error into a reason, and
 * message words it. Folders made before the failure stay in place.
 */
#include "FolderCreation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace FolderCreation {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("«\u00A0%1\u00A0»").arg(QDir::toNativeSeparators(path));
}

QString because(const Failure& failure)
{
    switch (failure.reason) {
    case Failure::Reason::readOnly:
        return QStringLiteral("le disque est en lecture seule");
    case Failure::Reason::noSpace:
        return QStringLiteral("le disque est plein");
    case Failure::Reason::notAllowed:
        // Making a folder writes into its parent, so the parent is named: stopped at /a/b, the
        // text shows /a.
        return QStringLiteral("vous n’avez pas le droit d’écrire dans ")
            + quoted(QFileInfo(failure.stoppedAt).absolutePath());
    case Failure::Reason::fileInTheWay:
        return quoted(failure.stoppedAt) + QStringLiteral(" est un fichier et non un dossier");
    case Failure::Reason::other:
        break;
    }
    return QStringLiteral("le système a refusé de le créer");
}

} // namespace

QString Failure::message() const
{
    // Both texts go in with one call, so a "%2" inside a folder's name is not taken for a
    // placeholder.
    return QStringLiteral("Le dossier %1 ne peut pas être créé, car %2.").arg(quoted(folder), because(*this));
}

Failure::Reason reasonOf(int error)
{
    switch (error) {
    case EROFS:
        return Failure::Reason::readOnly;
    case ENOSPC:
    case EDQUOT:
        return Failure::Reason::noSpace;
    case EACCES:
    case EPERM:
        return Failure::Reason::notAllowed;
    case ENOTDIR:
    case EEXIST:
        return Failure::Reason::fileInTheWay;
    default:
        return Failure::Reason::other;
    }
}

// Walks down from the root, making each missing folder, so that the first one that cannot be made names the reason.
Result<void, Failure> make(const QString& path)
{
    // Resolves "." and ".." before the walk: /a/b/../c is walked as /a, then /a/c, and b is never
    // made.
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QString walked;
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        walked += u'/' + part;
        const QByteArray native = QFile::encodeName(walked);
        struct stat info { };
        // stat follows symbolic links, so a link to a folder counts as a folder.
        if (::stat(native.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            return Failure{Failure::Reason::fileInTheWay, folder, walked};
        }
        // mkdir is tried only for a missing part; another stat error, such as EACCES, is reported
        // as it is. The process's umask narrows the 0777.
        if (errno == ENOENT && ::mkdir(native.constData(), 0777) == 0)
            continue;
        // Saved first, as the check below may change errno.
        const int error = errno;
        // Another program may have made it meanwhile.
        if (error == EEXIST && QFileInfo(walked).isDir())
            continue;
        return Failure{reasonOf(error), folder, walked};
    }
    return {};
}

} // namespace FolderCreation

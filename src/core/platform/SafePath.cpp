#include "SafePath.h"

#include "platform/SafeName.h"
#include "platform/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SafePath {

namespace {

const QString receiptsFolderName = QStringLiteral("depenses");

// The absolute path with its symbolic links resolved, as far as it exists; the missing rest is appended as written.
// A dangling link is followed to where it points, so that a write through it is judged by where it would land;
// links that go round in circles give an empty path, which lies inside nothing.
QString resolved(const QString& path, int linksLeft = 40)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        if (const QFileInfo link(existing); link.isSymLink()) {
            if (linksLeft == 0)
                return {};
            return resolved(link.symLinkTarget() + rest, linksLeft - 1);
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

std::optional<QString> inside(const QString& filesFolder, const QString& path)
{
    if (!isStrictlyInside(filesFolder, path))
        return std::nullopt;
    return path;
}

} // namespace

bool isCanonicalUuid(const QString& text)
{
    return UuidText::parseCanonical(text).has_value();
}

bool isSafeComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QString> fileFolder(const QString& filesFolder, const QString& uuid)
{
    if (!isCanonicalUuid(uuid))
        return std::nullopt;
    return inside(filesFolder, QDir(filesFolder).filePath(uuid));
}

std::optional<QString> storedFile(const QString& filesFolder, const QString& storedPath)
{
    const qsizetype slash = storedPath.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const QString uuid = storedPath.left(slash);
    const QString name = storedPath.mid(slash + 1);
    if (!isCanonicalUuid(uuid) || !isSafeComponent(name))
        return std::nullopt;
    return inside(filesFolder, QDir(filesFolder).filePath(uuid + QLatin1Char('/') + SafeName::fit(name)));
}

std::optional<QString> receiptFolder(const QString& filesFolder, const QString& expenseUuid)
{
    if (!isCanonicalUuid(expenseUuid))
        return std::nullopt;
    return inside(filesFolder, QDir(filesFolder).filePath(receiptsFolderName + QLatin1Char('/') + expenseUuid));
}

std::optional<QString> receiptFile(const QString& filesFolder, const QString& expenseUuid, const QString& name)
{
    const std::optional<QString> folder = receiptFolder(filesFolder, expenseUuid);
    if (!folder || !isSafeComponent(name))
        return std::nullopt;
    return inside(filesFolder, QDir(*folder).filePath(SafeName::fit(name)));
}

bool isStrictlyInside(const QString& folder, const QString& path)
{
    const QString base = resolved(folder);
    const QString target = resolved(path);
    return !base.isEmpty() && target.size() > base.size() + 1 && target.startsWith(base)
        && (base.endsWith(QLatin1Char('/')) || target.at(base.size()) == QLatin1Char('/'));
}

bool remove(const QString& filesFolder, const QString& path)
{
    // The item itself is judged by its parent's resolved location, so that a symbolic link inside the folder can be
    // removed while what it points to is never followed.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!isSafeComponent(info.fileName()))
        return false;
    const QString parent = resolved(info.absolutePath());
    const QString base = resolved(filesFolder);
    if (parent != base && !isStrictlyInside(base, parent))
        return false;
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(info.absoluteFilePath());
    return QDir(info.absoluteFilePath()).removeRecursively();
}

} // namespace SafePath

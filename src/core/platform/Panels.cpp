/*
 * Derives a panel's filter text, default suffix and extension test from one list of extensions per
 * file type, so the three always agree. A new type needs a case in both switches below.
 */
#include "Panels.h"

#include <QFileInfo>

namespace {

// Order matters: the first entry is the default suffix, "jpg" for images. Entries stay in lower
// case because matches() lowers the path's suffix before comparing.
QStringList extensions(Panels::FileType type)
{
    switch (type) {
    case Panels::FileType::images:
        return {"jpg", "jpeg", "png", "gif", "bmp", "webp", "tif", "tiff", "heic", "heif"};
    case Panels::FileType::pdf:
        return {"pdf"};
    case Panels::FileType::xml:
        return {"xml"};
    case Panels::FileType::zip:
        return {"zip"};
    case Panels::FileType::csv:
        return {"csv"};
    }
    return {};
}

QString label(Panels::FileType type)
{
    switch (type) {
    case Panels::FileType::images:
        return QStringLiteral("Images");
    case Panels::FileType::pdf:
        return QStringLiteral("PDF");
    case Panels::FileType::xml:
        return QStringLiteral("XML");
    case Panels::FileType::zip:
        return QStringLiteral("ZIP");
    case Panels::FileType::csv:
        return QStringLiteral("CSV");
    }
    return {};
}

} // namespace

QString Panels::nameFilter(FileType type)
{
    QStringList patterns;
    for (const QString& extension : extensions(type))
        patterns.append(QStringLiteral("*.") + extension);
    return label(type) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString Panels::defaultSuffix(FileType type)
{
    return extensions(type).constFirst();
}

bool Panels::matches(FileType type, const QString& path)
{
    // suffix() takes what follows the last dot: "scan.v2.PDF" gives "pdf", and a name without a
    // dot matches no type.
    return extensions(type).contains(QFileInfo(path).suffix().toLower());
}

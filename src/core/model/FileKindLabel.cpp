/*
 * Maps each file kind to fixed badge text; a value outside the enum falls past the switch to
 * "AUTRE".
 */
#include "FileKindLabel.h"

QString fileKindBadge(FileKind kind)
{
    switch (kind) {
    case FileKind::original:
        return QStringLiteral("AVANT");
    case FileKind::modified:
        return QStringLiteral("APRÈS");
    case FileKind::other:
        return QStringLiteral("AUTRE");
    case FileKind::photo:
        return QStringLiteral("PHOTO");
    }
    return QStringLiteral("AUTRE");
}

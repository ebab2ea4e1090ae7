/*
 * Cuts each piece at its first grapheme boundary, so a letter followed by a combining accent keeps
 * it, and upper-cases the joined text at the end.
 */
#include "Initials.h"

#include <QTextBoundaryFinder>

namespace Initials {

QString of(const QStringList& pieces)
{
    QString initials;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        const qsizetype end = finder.toNextBoundary();
        initials += piece.left(end > 0 ? end : piece.size());
    }
    return initials.toUpper();
}

} // namespace Initials

/*
 * Compares texts for sorted fetches with one collator, built at the first call and kept, so
 * "Client 2" precedes "client 10".
 */
#include "FetchDescriptor.h"

#include <QCollator>
#include <QLocale>

namespace FetchOrder {

int compareTexts(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator made(QLocale(QStringLiteral("fr_BE")));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator.compare(a, b);
}

} // namespace FetchOrder

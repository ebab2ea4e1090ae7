#include "PeppolUBL.h"

#include <QList>
#include <QStringView>

QString PeppolUBL::normalizedVat(const QString& vat)
{
    // Full upper-casing first ("ß" becomes "SS"), then letters and numbers by their Unicode properties, code point by
    // code point so that a letter outside the basic plane stays whole.
    const QString upper = vat.toUpper();
    QString bare;
    bare.reserve(upper.size());
    for (const uint codePoint : QStringView(upper).toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint))
            bare.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1));
    }
    return bare;
}

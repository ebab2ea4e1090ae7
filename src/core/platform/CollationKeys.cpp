/*
 * Makes sort keys that compare as bytes, from an ICU collator when one opens and from case-folded
 * text otherwise. The constructor settles which, so keys are comparable only between objects set
 * up alike.
 */
#include "CollationKeys.h"

#include <QtEndian>

#include <unicode/ucol.h>

CollationKeys::CollationKeys(const QLocale& locale) : CollationKeys(locale, false)
{
}

CollationKeys::CollationKeys(const QLocale& locale, bool numeric)
{
    if (locale.language() == QLocale::C)
        return;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open(locale.bcp47Name().toUtf8().constData(), &status);
    if (U_FAILURE(status)) {
        ucol_close(opened);
        return;
    }
    // Secondary strength still tells accents apart but leaves out case, which belongs to the third
    // level.
    ucol_setStrength(opened, UCOL_SECONDARY);
    if (numeric)
        ucol_setAttribute(opened, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    m_collator.reset(opened, ucol_close);
}

QByteArray CollationKeys::of(const QString& text) const
{
    if (!m_collator) {
        const QString folded = text.toCaseFolded();
        // High byte first, so that byte order follows code unit order: 00 FF sorts before 01 00.
        QByteArray key(folded.size() * 2, Qt::Uninitialized);
        qToBigEndian<char16_t>(folded.utf16(), folded.size(), key.data());
        return key;
    }
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    QByteArray key(64, Qt::Uninitialized);
    int32_t size = ucol_getSortKey(m_collator.get(), units, length, reinterpret_cast<uint8_t*>(key.data()), 64);
    // ICU returns the full size needed even when the buffer is too small, so one retry is enough.
    if (size > 64) {
        key.resize(size);
        size = ucol_getSortKey(m_collator.get(), units, length, reinterpret_cast<uint8_t*>(key.data()), size);
    }
    // The key ends with a zero byte, which plain byte order needs no more than C strings do.
    key.resize(std::max(size - 1, 0));
    return key;
}

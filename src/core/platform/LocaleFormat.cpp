#include "LocaleFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace LocaleFormat {

namespace {

const icu::Locale& belgianFrench()
{
    static const icu::Locale locale("fr_BE");
    return locale;
}

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString euroFromDecimalText(const QString& decimalText)
{
    static const icu::number::LocalizedNumberFormatter formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::number::NumberFormatter::with()
            .unit(icu::CurrencyUnit(u"EUR", status))
            .precision(icu::number::Precision::fixedFraction(2))
            .locale(belgianFrench());
    }();
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray ascii = decimalText.toLatin1();
    const auto formatted = formatter.formatDecimal(icu::StringPiece(ascii.constData(), ascii.size()), status);
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return QString();
    return toQString(text);
}

QString decimal(double value, int minFraction, int maxFraction)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = icu::number::NumberFormatter::withLocale(belgianFrench())
                               .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction));
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString();
    return toQString(text);
}

} // namespace LocaleFormat

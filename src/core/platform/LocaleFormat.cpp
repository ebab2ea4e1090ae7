#include "LocaleFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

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

UNumberGroupingStrategy groupingStrategy(Grouping grouping)
{
    return grouping == Grouping::none ? UNUM_GROUPING_OFF : UNUM_GROUPING_AUTO;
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

QString decimal(double value, int minFraction, int maxFraction, Grouping grouping)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = icu::number::NumberFormatter::withLocale(belgianFrench())
                               .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction))
                               .grouping(groupingStrategy(grouping));
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString();
    return toQString(text);
}

QString wholeNumber(qint64 value, Grouping grouping)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = icu::number::NumberFormatter::withLocale(belgianFrench())
                               .precision(icu::number::Precision::integer())
                               .grouping(groupingStrategy(grouping));
    const icu::UnicodeString text = formatter.formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QString();
    return toQString(text);
}

QString mediumDate(qint64 msecsSinceEpoch, bool withTime)
{
    // One formatter per style and thread; the time zone is looked up at each call so that a change of the
    // system's zone shows at once.
    thread_local std::unique_ptr<icu::DateFormat> dateOnly(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, belgianFrench()));
    thread_local std::unique_ptr<icu::DateFormat> dateAndTime(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, belgianFrench()));
    icu::DateFormat* formatter = withTime ? dateAndTime.get() : dateOnly.get();
    if (!formatter)
        return QString();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    if (zone && *zone != formatter->getTimeZone())
        formatter->adoptTimeZone(zone.release());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(msecsSinceEpoch), text);
    return toQString(text);
}

} // namespace LocaleFormat

/*
 * Turns numbers, decimal texts and instants into localised text through ICU. The number functions
 * choose a formatter for the locale and end in finished(), which makes an ICU failure an empty
 * text; the date functions end in formattedInHostZone(), which sets the system's zone on the
 * formatter first. Several "fr_BE" formatters are kept between calls, while those for other
 * locales are made for the call.
 */
#include "LocaleFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <tuple>

namespace LocaleFormat {

namespace {

const icu::Locale& icuBelgianFrench()
{
    // Made at the first call, so that it is ready whatever the order in which other statics are
    // set up.
    static const icu::Locale locale("fr_BE");
    return locale;
}

// Compares language and territory rather than whole QLocale objects, which also differ by their
// number options.
bool isBelgianFrench(const QLocale& locale)
{
    return locale.language() == QLocale::French && locale.territory() == QLocale::Belgium;
}

// Qt names the C locale "C", which ICU reads as its root locale; ICU's own name for it is "en_US_POSIX".
icu::Locale icuLocale(const QLocale& locale)
{
    if (isBelgianFrench(locale))
        return icuBelgianFrench();
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    return icu::Locale(locale.name().toLatin1().constData());
}

QString toQString(const icu::UnicodeString& text)
{
    // Both strings hold UTF-16, so the units are read in place. The length is passed because
    // getBuffer() does not promise a closing null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// No rounding mode is set: ICU's default sends ties to the even digit, 2.5 to 2.
// UNUM_GROUPING_AUTO leaves the locale to decide where separators go, and some locales write 1234
// without one.
icu::number::LocalizedNumberFormatter plainNumbers(
    icu::number::Precision precision, Grouping grouping, const QLocale& locale)
{
    return icu::number::NumberFormatter::withLocale(icuLocale(locale))
        .precision(precision)
        .grouping(grouping == Grouping::none ? UNUM_GROUPING_OFF : UNUM_GROUPING_AUTO);
}

// The formatted text, or the empty text when ICU reported a failure along the way.
QString finished(const icu::number::FormattedNumber& formatted, UErrorCode& status)
{
    // ICU calls do nothing once status holds a failure, so a single check after toString() covers
    // the formatting before it too.
    const icu::UnicodeString text = formatted.toString(status);
    return U_FAILURE(status) ? QString() : toQString(text);
}

// A "fr_BE" date format made from an ICU skeleton; none when ICU cannot make it.
std::unique_ptr<icu::DateFormat> belgianFrenchSkeleton(const char16_t* skeleton)
{
    // A skeleton only names the wanted fields; ICU chooses their order and punctuation for the
    // locale, where a pattern would fix them.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> made(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(skeleton), icuBelgianFrench(), status));
    return U_FAILURE(status) ? nullptr : std::move(made);
}

// The date in the system's time zone, looked up at each call so that a change of zone shows at once.
QString formattedInHostZone(icu::DateFormat* formatter, qint64 msecsSinceEpoch)
{
    // A formatter that ICU could not make arrives here as null and gives the empty text.
    if (!formatter)
        return QString();
    // detectHostTimeZone() asks the system again, whereas ICU's default zone is remembered by the
    // process.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    // adoptTimeZone() takes ownership, hence release(). It changes the formatter, so a kept one
    // must stay within its thread.
    if (zone && *zone != formatter->getTimeZone())
        formatter->adoptTimeZone(zone.release());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(msecsSinceEpoch), text);
    return toQString(text);
}

} // namespace

QString euroFromDecimalText(const QString& decimalText, const QLocale& locale)
{
    const auto make = [](const icu::Locale& in) {
        UErrorCode status = U_ZERO_ERROR;
        return icu::number::NumberFormatter::with()
            .unit(icu::CurrencyUnit(u"EUR", status))
            .precision(icu::number::Precision::fixedFraction(2))
            .locale(in);
    };
    // One for all threads: a static local is initialised once even when threads race, and
    // formatting does not change the formatter.
    static const icu::number::LocalizedNumberFormatter belgian = make(icuBelgianFrench());
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray ascii = decimalText.toLatin1();
    // StringPiece only points at the bytes, so ascii must be a named variable that outlives the
    // formatting.
    const icu::StringPiece digits(ascii.constData(), ascii.size());
    if (isBelgianFrench(locale))
        return finished(belgian.formatDecimal(digits, status), status);
    return finished(make(icuLocale(locale)).formatDecimal(digits, status), status);
}

QString decimalFromText(const QString& decimalText, int fraction, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray ascii = decimalText.toLatin1();
    // fixedFraction() pads as well as rounds: with two decimals "5" gives "5,00" and the tie
    // "1.015" gives "1,02".
    const auto formatter = plainNumbers(icu::number::Precision::fixedFraction(fraction), Grouping::locale, locale);
    return finished(formatter.formatDecimal(icu::StringPiece(ascii.constData(), ascii.size()), status), status);
}

QString decimal(double value, int minFraction, int maxFraction, Grouping grouping, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // Other locales leave here with a formatter of their own, which is why the key of the kept
    // ones holds no locale.
    if (!isBelgianFrench(locale)) {
        const auto formatter
            = plainNumbers(icu::number::Precision::minMaxFraction(minFraction, maxFraction), grouping, locale);
        return finished(formatter.formatDouble(value, status), status);
    }
    // A formatter made for one call is set up again at each call; kept, ICU prepares it once. The tables of a long
    // document format hundreds of figures at a time.
    using Key = std::tuple<int, int, Grouping>;
    // One map per thread needs no lock. It grows by one entry for each new combination of decimals
    // and grouping.
    thread_local std::map<Key, icu::number::LocalizedNumberFormatter> kept;
    const Key key{minFraction, maxFraction, grouping};
    auto found = kept.find(key);
    if (found == kept.end())
        found = kept.emplace(key,
                        plainNumbers(
                            icu::number::Precision::minMaxFraction(minFraction, maxFraction), grouping, belgianFrench))
                    .first;
    return finished(found->second.formatDouble(value, status), status);
}

QString wholeNumber(qint64 value, Grouping grouping, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    return finished(plainNumbers(icu::number::Precision::integer(), grouping, locale).formatInt(value, status), status);
}

QString mediumDate(qint64 msecsSinceEpoch, bool withTime, const QLocale& locale)
{
    const auto make = [withTime](const icu::Locale& in) {
        return withTime ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, in)
                        : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, in);
    };
    // One "fr_BE" formatter per style and thread.
    thread_local std::unique_ptr<icu::DateFormat> dateOnly(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuBelgianFrench()));
    // Both kept formatters are made at a thread's first call, whichever style it asks for.
    thread_local std::unique_ptr<icu::DateFormat> dateAndTime(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icuBelgianFrench()));
    // Owns the formatter of another locale, and is declared outside the condition so that it lives
    // until the text is made.
    std::unique_ptr<icu::DateFormat> other;
    if (!isBelgianFrench(locale))
        other.reset(make(icuLocale(locale)));
    return formattedInHostZone(other ? other.get() : withTime ? dateAndTime.get() : dateOnly.get(), msecsSinceEpoch);
}

QString fullDateShortTime(qint64 msecsSinceEpoch)
{
    // Kept per thread because its zone may be changed at each call; const holds the pointer, not
    // the formatter.
    thread_local const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kShort, icuBelgianFrench()));
    return formattedInHostZone(formatter.get(), msecsSinceEpoch);
}

QString monthAndYear(qint64 msecsSinceEpoch)
{
    // Should ICU refuse the skeleton, the null is kept and each later call in this thread gives
    // the empty text.
    thread_local const std::unique_ptr<icu::DateFormat> formatter = belgianFrenchSkeleton(u"yMMMM");
    return formattedInHostZone(formatter.get(), msecsSinceEpoch);
}

QString shortMonthAndYear(qint64 msecsSinceEpoch)
{
    // "yy" asks for two digits of the year and "MMM" for the short month name, against the full
    // forms in monthAndYear().
    thread_local const std::unique_ptr<icu::DateFormat> formatter = belgianFrenchSkeleton(u"yyMMM");
    return formattedInHostZone(formatter.get(), msecsSinceEpoch);
}

QString datePattern(qint64 msecsSinceEpoch, const QString& pattern)
{
    // Kept, as decimal() keeps its formatters: a week's cards write a hundred times and more with the same patterns.
    thread_local std::map<QString, std::unique_ptr<icu::SimpleDateFormat>> kept;
    auto found = kept.find(pattern);
    if (found == kept.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size())),
            icuBelgianFrench(), status);
        // A pattern ICU refuses is kept as null, so that it gives the empty text from then on
        // without being parsed again.
        found = kept.emplace(pattern, U_FAILURE(status) ? nullptr : std::move(made)).first;
    }
    return formattedInHostZone(found->second.get(), msecsSinceEpoch);
}

} // namespace LocaleFormat

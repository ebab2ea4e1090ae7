#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// Numbers and dates for people through ICU, in the "fr_BE" locale unless another one is given (the few places that
// follow the system's locale pass it). Qt's own formatter writes negative amounts in brackets, rounds ties up and
// has no medium date style.
namespace LocaleFormat {

inline const QLocale belgianFrench{QLocale::French, QLocale::Belgium};

enum class Grouping { locale, none };

// A euro amount given as a plain decimal text ("-1234.56"): "-1 234,56 €" with the locale's own spaces, two
// decimals, ties to even.
QString euroFromDecimalText(const QString& decimalText, const QLocale& locale = belgianFrench);

// A plain decimal text ("-1234.5") with exactly the given decimals, thousands grouped as the locale groups them:
// "-1 234,50". Read as decimal digits, so that no amount passes through a binary fraction.
QString decimalFromText(const QString& decimalText, int fraction, const QLocale& locale = belgianFrench);

// A number with between minFraction and maxFraction decimals, ties to even; grouped as the locale groups unless
// told otherwise.
QString decimal(double value, int minFraction, int maxFraction, Grouping grouping = Grouping::locale,
    const QLocale& locale = belgianFrench);

// A whole number, grouped as the locale groups or as plain digits.
QString wholeNumber(qint64 value, Grouping grouping, const QLocale& locale = belgianFrench);

// The medium date ("13 déc. 2026"), with the short time when asked ("13 déc. 2026, 15:00"), in the time zone the
// system has now.
QString mediumDate(qint64 msecsSinceEpoch, bool withTime, const QLocale& locale = belgianFrench);

// The full date with its weekday and the short time ("samedi 14 mars 2026 à 09:30"), in the time zone the system
// has now.
QString fullDateShortTime(qint64 msecsSinceEpoch);

// The full month name and the year ("mars 2026"), in the time zone the system has now.
QString monthAndYear(qint64 msecsSinceEpoch);

// A date written with a fixed pattern of the platform's date formatter ("d MMMM yyyy", "EEE", "HH:mm") in the
// "fr_BE" locale and the time zone the system has now.
QString datePattern(qint64 msecsSinceEpoch, const QString& pattern);

// The abbreviated month and the two-digit year ("déc. 26"), in the time zone the system has now.
QString shortMonthAndYear(qint64 msecsSinceEpoch);

} // namespace LocaleFormat

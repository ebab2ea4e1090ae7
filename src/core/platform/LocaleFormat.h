#pragma once

#include <QString>
#include <QtGlobal>

// Numbers and dates for people, always in the "fr_BE" locale through ICU, whatever the user's own locale. (Qt's own
// formatter writes negative amounts in brackets, rounds ties up and has no medium date style.)
namespace LocaleFormat {

enum class Grouping { locale, none };

// A euro amount given as a plain decimal text ("-1234.56"): "-1 234,56 €" with the locale's own spaces, two
// decimals, ties to even.
QString euroFromDecimalText(const QString& decimalText);

// A number with between minFraction and maxFraction decimals, ties to even; grouped as the locale groups unless
// told otherwise.
QString decimal(double value, int minFraction, int maxFraction, Grouping grouping = Grouping::locale);

// A whole number, grouped as the locale groups or as plain digits.
QString wholeNumber(qint64 value, Grouping grouping);

// The medium date ("13 déc. 2026"), with the short time when asked ("13 déc. 2026, 15:00"), in the time zone the
// system has now.
QString mediumDate(qint64 msecsSinceEpoch, bool withTime);

// The full month name and the year ("mars 2026"), in the time zone the system has now.
QString monthAndYear(qint64 msecsSinceEpoch);

} // namespace LocaleFormat

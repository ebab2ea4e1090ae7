#pragma once

#include <QString>

// Numbers for people, always in the "fr_BE" locale through ICU, whatever the user's own locale. (Qt's own
// formatter writes negative amounts in brackets and rounds ties up, which is not what the screens show.)
namespace LocaleFormat {

// A euro amount given as a plain decimal text ("-1234.56"): "-1 234,56 €" with the locale's own spaces.
QString euroFromDecimalText(const QString& decimalText);

// A number with between minFraction and maxFraction decimals, grouped as the locale groups, ties to even.
QString decimal(double value, int minFraction, int maxFraction);

} // namespace LocaleFormat

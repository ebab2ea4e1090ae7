#pragma once

#include <QDateTime>
#include <QString>

// Euros held as floating point and dates, as the screens, e-mails and printed pages show them: always Belgian
// French, whatever the user's own locale. (Amounts in integer cents go through Money::format.)
namespace Format {

// 1234.5 → "1 234,50 €": two decimals, the tie going to the even cent, the locale's own spaces.
QString euro(double amount);

// "13 déc. 2026", or "13 déc. 2026, 15:00" with the time, in the system's current time zone. An invalid date
// gives the empty text.
QString date(const QDateTime& date, bool time);

} // namespace Format

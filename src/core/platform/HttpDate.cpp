/*
 * Tries three patterns in turn on the text and makes a UTC date and time from the first that
 * matches. The fields come in another order in each form, so each branch picks its own captures
 * and tells at() where the clock's three groups begin. The weekday must be a known name but is not
 * compared with the date.
 */
#include "HttpDate.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace HttpDate {

namespace {

const QString shortDays = QStringLiteral("Mon|Tue|Wed|Thu|Fri|Sat|Sun");
const QString longDays = QStringLiteral("Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday");
const QString months = QStringLiteral("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec");
const QString clock = QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)");

int monthNumber(const QString& name)
{
    // "Dec" is at index 11 and gives 12. The patterns let only listed names through, so the -1 of
    // indexOf() does not arise.
    return int(months.split(u'|').indexOf(name)) + 1;
}

std::optional<QDateTime> at(int year, int month, int day, const QRegularExpressionMatch& match, int firstClock)
{
    const QDate date(year, month, day);
    // A leap second is read as the second before it.
    const QTime time(match.captured(firstClock).toInt(), match.captured(firstClock + 1).toInt(),
        std::min(match.captured(firstClock + 2).toInt(), 59));
    // The patterns check only the number of digits, so 30 Feb or 24:00:00 gets this far and is
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

int fullYear(int twoDigits, const QDateTime& now)
{
    const int thisYear = now.toUTC().date().year();
    // With now in 2025, "75" stays 2075, while "76" would be 51 years ahead and becomes 1976.
    int year = thisYear - thisYear % 100 + twoDigits;
    if (year > thisYear + 50)
        year -= 100;
    return year;
}

} // namespace

std::optional<QDateTime> read(QByteArrayView text, const QDateTime& now)
{
    static const QRegularExpression imf(
        QStringLiteral("^(?:%1), (\\d\\d) (%2) (\\d{4}) %3 GMT$").arg(shortDays, months, clock));
    static const QRegularExpression rfc850(
        QStringLiteral("^(?:%1), (\\d\\d)-(%2)-(\\d\\d) %3 GMT$").arg(longDays, months, clock));
    // A day below ten is padded with a space ("Dec  7"), which the group captures and read()
    // trims.
    static const QRegularExpression asctime(
        QStringLiteral("^(?:%1) (%2) ( \\d|\\d\\d) %3 (\\d{4})$").arg(shortDays, months, clock));

    const QString value = QString::fromLatin1(text);
    if (const QRegularExpressionMatch match = imf.match(value); match.hasMatch())
        return at(match.captured(3).toInt(), monthNumber(match.captured(2)), match.captured(1).toInt(), match, 4);
    if (const QRegularExpressionMatch match = rfc850.match(value); match.hasMatch())
        return at(fullYear(match.captured(3).toInt(), now), monthNumber(match.captured(2)), match.captured(1).toInt(),
            match, 4);
    if (const QRegularExpressionMatch match = asctime.match(value); match.hasMatch())
        return at(
            match.captured(6).toInt(), monthNumber(match.captured(1)), match.captured(2).trimmed().toInt(), match, 3);
    return std::nullopt;
}

} // namespace HttpDate

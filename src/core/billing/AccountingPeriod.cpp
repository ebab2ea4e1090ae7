/*
 * Represents a month, quarter or year by its kind and its start, and derives the end, the
 * neighbouring periods and the labels from them. startOfPeriod finds the first day and containing
 * builds the period from it; the other methods rely on that start and do not realign it. Calendar
 * arithmetic is done in local time.
 */
#include "AccountingPeriod.h"

#include "platform/LocaleFormat.h"

#include <algorithm>
#include <limits>

namespace {

// Each word's first letter in upper case and its other letters in lower case ("août 2026" gives "Août 2026").
QString capitalizedWords(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        // Only white space opens a new word; a letter after a hyphen or apostrophe is lowered.
        if (c.isSpace()) {
            result.append(c);
            wordStart = true;
            continue;
        }
        result.append(wordStart ? c.toUpper() : c.toLower());
        wordStart = false;
    }
    return result;
}

int quarterOf(int month)
{
    // Integer division groups the months by three: August gives 7 / 3 + 1 = 3, December 11 / 3 + 1
    // = 4.
    return (month - 1) / 3 + 1;
}

} // namespace

int AccountingPeriod::lengthInMonths(Kind kind)
{
    switch (kind) {
    case Kind::month:
        return 1;
    case Kind::quarter:
        return 3;
    case Kind::year:
        return 12;
    }
    return 1;
}

QDateTime AccountingPeriod::startOfPeriod(Kind kind, const QDateTime& date)
{
    // The local day decides: 31 March at 23:00 UTC is already 1 April in Brussels, hence the
    // second quarter.
    const QDate day = date.toLocalTime().date();
    int month = day.month();
    switch (kind) {
    case Kind::month:
        break;
    case Kind::quarter:
        // For August, quarter 3 gives (3 - 1) * 3 + 1 = 7, so July.
        month = (quarterOf(month) - 1) * 3 + 1;
        break;
    case Kind::year:
        month = 1;
        break;
    }
    // startOfDay also copes with zones where a clock change skips midnight.
    return QDate(day.year(), month, 1).startOfDay();
}

AccountingPeriod AccountingPeriod::containing(Kind kind, const QDateTime& date)
{
    return AccountingPeriod{kind, startOfPeriod(kind, date)};
}

QDateTime AccountingPeriod::end() const
{
    // This is the start of the next period, so a quarter from 1 January ends on 1 April. Adding
    // months in local time keeps midnight across clock changes.
    return start.toLocalTime().addMonths(lengthInMonths(kind));
}

AccountingPeriod AccountingPeriod::shifted(int periods) const
{
    // Held within what a month count can say, so that an absurd step never overflows.
    const qint64 months = qint64(periods) * lengthInMonths(kind);
    const qint64 held = std::clamp<qint64>(months, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // A negative count goes back: -1 on the quarter of 1 January 2026 gives 1 October 2025.
    return AccountingPeriod{kind, start.toLocalTime().addMonths(int(held))};
}

QString AccountingPeriod::label() const
{
    const QDate day = start.toLocalTime().date();
    switch (kind) {
    case Kind::month:
        return capitalizedWords(LocaleFormat::monthAndYear(start.toMSecsSinceEpoch()));
    case Kind::quarter:
        return QStringLiteral("T%1 %2").arg(quarterOf(day.month())).arg(day.year());
    case Kind::year:
        return QString::number(day.year());
    }
    return QString();
}

QString AccountingPeriod::fileLabel() const
{
    const QDate day = start.toLocalTime().date();
    switch (kind) {
    case Kind::month:
        // Padding to four and two digits makes names sort by date, as in "2026-03".
        return QStringLiteral("%1-%2")
            .arg(day.year(), 4, 10, QLatin1Char('0'))
            .arg(day.month(), 2, 10, QLatin1Char('0'));
    case Kind::quarter:
        // The year leads here, "2026-T1", where label writes "T1 2026".
        return QStringLiteral("%1-T%2").arg(day.year()).arg(quarterOf(day.month()));
    case Kind::year:
        return QString::number(day.year());
    }
    return QString();
}

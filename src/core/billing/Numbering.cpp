/*
 * Turns a pattern, a counter and a date into a document number, and derives the counter period and
 * the payment reference from the same kind of data. The period text links two of these steps:
 * period() produces it and paymentReference() reads its shape to choose a range of counter digits.
 * Nothing is stored here, so the caller supplies the counter and keeps it per period.
 */
#include "Numbering.h"

#include "platform/Text.h"

#include <QRegularExpression>

namespace Numbering {

namespace {

// Like printf's "%0<width>d": the sign counts in the width and the number is never cut.
QString zeroPadded(qint64 value, int width)
{
    const QString digits = QString::number(value);
    if (digits.size() >= width)
        return digits;
    // The minus sign goes before the zeros: -5 in width 4 gives "-005".
    if (value < 0)
        return u'-' + QString(width - digits.size(), u'0') + digits.mid(1);
    return QString(width - digits.size(), u'0') + digits;
}

QDate localDate(const QDateTime& date)
{
    // An instant near midnight can fall on another day, month or year here than in UTC, which
    // changes both the number and its period.
    return date.toLocalTime().date();
}

// \d must match every decimal digit, not only ASCII ones, as the pattern rules read it.
const QRegularExpression& paddedCounterToken()
{
    static const QRegularExpression re(QStringLiteral("\\{N:(\\d)\\}"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& anyCounterToken()
{
    static const QRegularExpression re(
        QStringLiteral("\\{N(:\\d)?\\}"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

QString format(const QString& pattern, qint64 value, const QDateTime& date)
{
    const QDate day = localDate(date);
    QString number = pattern;
    number.replace(QStringLiteral("{AAAA}"), zeroPadded(day.year(), 4));
    number.replace(QStringLiteral("{AA}"), zeroPadded(day.year() % 100, 2));
    number.replace(QStringLiteral("{MM}"), zeroPadded(day.month(), 2));

    // Matched on the text with the dates already filled in, because those replacements change its
    // length and the positions used below must fit it.
    const QRegularExpressionMatch match = paddedCounterToken().match(number);
    if (match.hasMatch()) {
        const QString digit = match.captured(1);
        // A digit outside ASCII matches the token but keeps width 1, so the counter is written
        // without padding. With {N:4}, counter 7 becomes "0007".
        int width = 1;
        if (digit.size() == 1 && digit.at(0) >= u'0' && digit.at(0) <= u'9')
            width = digit.at(0).unicode() - u'0';
        number.replace(match.capturedStart(), match.capturedLength(), zeroPadded(value, width));
    }
    number.replace(QStringLiteral("{N}"), QString::number(value));
    return number;
}

QString period(const QString& pattern, const QDateTime& date)
{
    const QDate day = localDate(date);
    // The month is tested first because a pattern with both month and year restarts every month.
    if (pattern.contains(QStringLiteral("{MM}")))
        return zeroPadded(day.year(), 4) + u'-' + zeroPadded(day.month(), 2);
    // A two-digit year still gives the full year as period, so 2025 and 2125 keep separate
    // counters.
    if (pattern.contains(QStringLiteral("{AAAA}")) || pattern.contains(QStringLiteral("{AA}")))
        return QString::number(day.year());
    return QStringLiteral("all");
}

std::optional<QString> problem(const QString& pattern)
{
    if (!anyCounterToken().match(pattern).hasMatch())
        return QStringLiteral("Le format doit contenir le compteur {N} (ou {N:4} pour 4 chiffres).");
    // The limit applies to the pattern as typed, not to the finished number: {AAAA} counts as six
    // characters.
    if (Text::graphemeCount(pattern) > 30)
        return QStringLiteral("Format trop long (30 caractères maximum).");
    // The counter restarts each month of each year, so without the year January 2025 and January
    // 2026 would produce the same numbers.
    if (pattern.contains(QStringLiteral("{MM}")) && !pattern.contains(QStringLiteral("{AAAA}"))
        && !pattern.contains(QStringLiteral("{AA}")))
        return QStringLiteral("Avec {MM}, ajoutez aussi l’année ({AAAA} ou {AA}).");
    return std::nullopt;
}

QString structuredReference(int year, qint64 counter)
{
    // Negative inputs have no defined reference; they are folded into range so the text stays well-formed.
    const qint64 y = ((year % 100) + 100) % 100;
    // Only eight digits are kept: 100 000 001 becomes 1, and -1 becomes 99 999 999.
    const qint64 c = ((counter % 100000000) + 100000000) % 100000000;
    // Year 2025 and counter 1 give 2500000001, whose remainder by 97 is 86, so the text is
    // +++250/0000/00186+++.
    const qint64 base = y * 100000000 + c;
    qint64 check = base % 97;
    if (check == 0)
        check = 97;
    const QString digits = zeroPadded(base, 10) + zeroPadded(check, 2);
    return QStringLiteral("+++") + digits.mid(0, 3) + u'/' + digits.mid(3, 4) + u'/' + digits.mid(7, 5)
        + QStringLiteral("+++");
}

std::optional<QString> paymentReference(const QString& period, int year, qint64 counter)
{
    constexpr qint64 yearlyEnd = 90000000;
    if (counter < 0)
        return std::nullopt;
    if (period == QLatin1String("all")) {
        constexpr qint64 undatedStart = 92000000;
        // From 8 000 000 on, the sum would pass eight digits and structuredReference would wrap it
        // into the yearly range.
        if (counter >= 100000000 - undatedStart)
            return std::nullopt;
        return structuredReference(year, undatedStart + counter);
    }
    static const QRegularExpression monthly(QStringLiteral("^[0-9]{4,}-([0-9]{2})$"));
    if (const QRegularExpressionMatch match = monthly.match(period); match.hasMatch()) {
        const int month = match.captured(1).toInt();
        // A counter of 100 000 would spill into the next month's block.
        if (month < 1 || month > 12 || counter >= 100000)
            return std::nullopt;
        // March with counter 12 gives 90 300 012. December ends at 91 299 999, below the start of
        // the undated range.
        return structuredReference(year, yearlyEnd + month * qint64(100000) + counter);
    }
    // Any period that is neither "all" nor year and month is handled as yearly.
    if (counter >= yearlyEnd)
        return std::nullopt;
    return structuredReference(year, counter);
}

} // namespace Numbering

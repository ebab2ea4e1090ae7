#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Document numbers from a numbering pattern, the period under which a series restarts, the check of a pattern,
// and the Belgian structured payment reference.
//
// Tokens: {AAAA} year (at least four digits), {AA} year modulo 100, {MM} month, {N:d} counter padded to d digits
// (first occurrence only), {N} counter. Any other text in braces stays as written.
namespace Numbering {

// Year and month are those of the date in the machine's time zone.
QString format(const QString& pattern, qint64 value, const QDateTime& date);

// "2025-03" for a pattern with {MM}, "2025" for one with a year only, "all" for one without a date.
QString period(const QString& pattern, const QDateTime& date);

// The first problem of a pattern as a French message, or nothing when the pattern is usable.
std::optional<QString> problem(const QString& pattern);

// "+++yyc/cccc/cccKK+++": two digits of the year, eight of the counter, then the modulo-97 check (97 for 0).
QString structuredReference(int year, qint64 counter);

// The structured reference of an invoice numbered `counter` in the series of `period` (as `period` gives it) and
// issued in `year`. A yearly series gets exactly `structuredReference(year, counter)` for counters below
// 90 000 000. The other series take the eight counter digits from 90 000 000 up, which no yearly counter reaches:
// a monthly series "9MMccccc" (month, then a counter below 100 000), a series without a date "92cccccc" to
// "99cccccc" (its counter, never restarted, below 8 000 000). So two invoices of different series, or of one series,
// never share a reference. A counter outside its range gives no reference rather than one already given.
std::optional<QString> paymentReference(const QString& period, int year, qint64 counter);

} // namespace Numbering

#pragma once

#include "billing/AccountingPeriod.h"
#include "billing/CustomerTotal.h"
#include "billing/Receivable.h"
#include "billing/VatGrids.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BillingDocument;
class Expense;

// The CSV files of the accountant's package. Each writer takes records already selected and ordered and gives the
// whole file; none fails or touches the disk. Rows may hold different numbers of cells (titles, blank rows, totals).
namespace AccountingExport {

// Sales journal: 22 columns, a blank row and the total row.
QByteArray journalCSV(const QList<std::shared_ptr<BillingDocument>>& documents);
// Purchase journal: 15 columns, a blank row and the total row.
QByteArray purchasesCSV(const QList<std::shared_ptr<Expense>>& expenses);
// Payments received: 7 columns, a blank row and the total row.
QByteArray paymentsCSV(const QList<std::shared_ptr<BillingDocument>>& documents);
// Aged balance: 9 columns, a blank row, one subtotal per bucket that has receivables, then the total.
QByteArray receivablesCSV(const QList<Receivable>& receivables);
// Indicative VAT summary: the grids, the totals XX and YY, grid 71 or 72 and the usual filing deadline.
QByteArray vatCSV(const VatGrids& grids, const AccountingPeriod& period);
// A client listing: title, blank row, header, one row per client; no total.
QByteArray customersCSV(const QList<CustomerTotal>& customers, const QString& title, bool withVat);

// The dialect shared by every file, used by the writers above.
namespace dialect {

using Row = QStringList;

// The UTF-8 byte-order mark, then the rows joined with CR LF (none after the last), cells joined with ";".
QByteArray csv(const QList<Row>& rows);
// A cell holding ";", '"', LF or CR between double quotes, inner quotes doubled; any other cell unchanged.
QString quoted(const QString& cell);
// A text that comes from the records: one that a spreadsheet would read as a formula ("=", "+", "-", "@", tab,
// CR first) gets a leading "'"; a structured reference "+++ddd/dddd/ddddd+++" stays as it is.
QString text(const QString& value);
// Cents as euros with two decimals and a decimal comma, no grouping: −1250 → "-12,50", 0 → "0,00".
QString amount(qint64 cents);
// −cents for a credit, cents otherwise; the lowest amount negated gives the highest.
qint64 signedAmount(bool credit, qint64 cents);
// The user's short date pattern with its order and separators, fields forced to "dd", "MM" and "yyyy"; the C
// locale has no numeric short date and gives "dd/MM/yyyy".
QString datePattern();
// The local calendar date in the pattern; empty without a date.
QString date(const std::optional<QDateTime>& value, const QString& pattern);
QString date(const std::optional<QDateTime>& value);

} // namespace dialect

} // namespace AccountingExport

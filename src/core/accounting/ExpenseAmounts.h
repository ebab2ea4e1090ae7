#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Expense;

// The amount rules of the expense form. Amounts are typed in euros and kept as whole cents, rounded in decimal,
// halves away from zero; the VAT follows the stored net cents and the rate until it is typed by hand.
namespace ExpenseAmounts {

// Beyond 2^53 cents a double no longer holds every whole cent, so such an amount is refused.
inline constexpr qint64 maxCents = qint64(1) << 53;

// Whether an amount of cents stays within ±2^53.
bool inRange(qint64 cents);

// The cents of an amount in euros: 0 for an empty field; nothing when the amount is not finite or its cents pass
// 2^53.
std::optional<qint64> cents(std::optional<double> euros);

// The VAT of net cents at a rate in percent: the product first, then the division by 100, rounded.
qint64 vatCents(qint64 netCents, double rate);

// The net amount typed: stores its cents and the VAT computed from them. False, with nothing changed, when the
// amount is refused.
bool setNet(Expense& expense, std::optional<double> euros);
// The VAT typed by hand: stores its cents and leaves the net amount and the rate alone.
bool setVat(Expense& expense, std::optional<double> euros);
// A rate chosen: stores it and the VAT computed from the net cents.
void setRate(Expense& expense, double rate);

// The rates offered, in their order: 21, 12, 6 and 0.
const QList<double>& rates();
// The deductible shares offered, in their order: 100, 50, 35 and 0.
const QList<double>& deductibleShares();
// The place of a stored value among the options; nothing when it is none of them.
std::optional<int> optionIndex(const QList<double>& options, double value);

} // namespace ExpenseAmounts

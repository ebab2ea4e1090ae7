/*
 * Turns typed euros into whole cents and keeps an expense's VAT in step with its net amount and
 * rate. setNet and setRate both recompute the VAT through vatCents and overwrite the stored one,
 * while setVat stores a typed figure that lasts until one of them runs again.
 */
#include "ExpenseAmounts.h"

#include "model/Expense.h"
#include "platform/NumericEntry.h"
#include "platform/Rounding.h"

#include <cmath>

namespace ExpenseAmounts {

bool inRange(qint64 cents)
{
    return cents >= -maxCents && cents <= maxCents;
}

std::optional<qint64> cents(std::optional<double> euros)
{
    // An emptied net field therefore stores 0 and brings the VAT to 0 as well.
    if (!euros)
        return 0;
    const std::optional<qint64> rounded = NumericEntry::centsOf(*euros);
    if (!rounded || !inRange(*rounded))
        return std::nullopt;
    return rounded;
}

qint64 vatCents(qint64 netCents, double rate)
{
    // 1050 cents at 21 % make 22050, then 220.5, stored as 221; -1050 gives -221.
    return Rounding::halfAwayFromZero(double(netCents) * rate / 100);
}

bool setNet(Expense& expense, std::optional<double> euros)
{
    const std::optional<qint64> net = cents(euros);
    if (!net)
        return false;
    expense.setNetCents(*net);
    expense.setVatCents(vatCents(*net, expense.vatRate()));
    return true;
}

bool setVat(Expense& expense, std::optional<double> euros)
{
    const std::optional<qint64> vat = cents(euros);
    if (!vat)
        return false;
    expense.setVatCents(*vat);
    return true;
}

void setRate(Expense& expense, double rate)
{
    expense.setVatRate(rate);
    expense.setVatCents(vatCents(expense.netCents(), rate));
}

const QList<double>& rates()
{
    static const QList<double> offered{21, 12, 6, 0};
    return offered;
}

const QList<double>& deductibleShares()
{
    static const QList<double> offered{100, 50, 35, 0};
    return offered;
}

std::optional<int> optionIndex(const QList<double>& options, double value)
{
    // The comparison is exact, so a stored 20.5 matches no option.
    const qsizetype index = options.indexOf(value);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

} // namespace ExpenseAmounts

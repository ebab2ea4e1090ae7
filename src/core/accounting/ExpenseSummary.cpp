/*
 * Adds expenses up into a count, a net total and a deductible VAT total, then words them as one
 * line. of passes each expense through add, whose sums stop at the 64-bit limits instead of
 * overflowing.
 */
#include "ExpenseSummary.h"

#include "AccountingTexts.h"
#include "model/Expense.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

void ExpenseSummary::add(const Expense& expense)
{
    const auto signedAmount
        = [&expense](qint64 cents) { return expense.isCredit() ? Rounding::saturatingNegate(cents) : cents; };
    // A credit note still counts as a piece: 100,00 invoiced and 30,00 credited give 2 pieces and
    // 70,00 net.
    ++count;
    netCents = Rounding::saturatingAdd(netCents, signedAmount(expense.netCents()));
    deductibleVatCents = Rounding::saturatingAdd(deductibleVatCents, signedAmount(expense.deductibleVatCents()));
}

ExpenseSummary ExpenseSummary::of(const QList<std::shared_ptr<Expense>>& expenses)
{
    ExpenseSummary summary;
    for (const auto& expense : expenses)
        summary.add(*expense);
    return summary;
}

QString ExpenseSummary::text() const
{
    return AccountingTexts::pieces(count) + QStringLiteral(" · ") + Money::format(netCents)
        + QStringLiteral(" HTVA · TVA déductible ") + Money::format(deductibleVatCents);
}

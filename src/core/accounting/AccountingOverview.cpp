/*
 * Gathers the accounting summary of one period and words its VAT balance for display. The grids
 * are filled first, because the sales and the VAT balance are derived from them, while purchases
 * and missing receipts come from the expenses themselves. The methods after that only read the
 * filled object; title, code, label and shown balance all turn on owesTax(), so they agree on the
 * balance's direction.
 */
#include "AccountingOverview.h"

#include "billing/PeriodFigures.h"
#include "model/BillingDocument.h"
#include "model/Expense.h"
#include "model/ModelContext.h"
#include "platform/Rounding.h"

namespace {

using Rounding::saturatingAdd;
using Rounding::saturatingNegate;

// Saturates at each step, since plain signed overflow would be undefined; an empty list gives 0.
qint64 sum(std::initializer_list<qint64> amounts)
{
    qint64 total = 0;
    for (const qint64 amount : amounts)
        total = saturatingAdd(total, amount);
    return total;
}

} // namespace

AccountingOverview AccountingOverview::of(const AccountingPeriod& period, const ModelContext& context)
{
    AccountingOverview overview;
    const auto documents = PeriodFigures::documentsInStoreOrder(period, context);
    const auto expenses = PeriodFigures::expensesInStoreOrder(period, context);
    overview.grids = PeriodFigures::grids(documents, expenses);
    const VatGrids& g = overview.grids;

    // Every document's net total lands in exactly one of these grids (a standard sale's rate groups add up to its
    // net total), so the sales are read off the grids rather than totalled a second time.
    overview.salesCents = saturatingAdd(sum({g.grid00Cents, g.grid01Cents, g.grid02Cents, g.grid03Cents, g.grid44Cents,
                                            g.grid47Cents, g.franchiseTurnoverCents}),
        saturatingNegate(g.grid49Cents));
    for (const auto& expense : expenses) {
        const qint64 net = expense->netCents();
        // A credit lowers the purchases: an expense of 10000 cents and a credit with a net of 2500
        // leave 7500.
        overview.purchasesCents
            = saturatingAdd(overview.purchasesCents, expense->isCredit() ? saturatingNegate(net) : net);
        if (!expense->hasReceipt())
            ++overview.missingReceipts;
    }
    overview.resultCents = saturatingAdd(overview.salesCents, saturatingNegate(overview.purchasesCents));
    overview.vatBalanceCents = g.balanceCents();
    // Drafts are counted over the whole context, not just the period; an unnumbered quote does not
    // count.
    for (const auto& document : context.fetch<BillingDocument>()) {
        if (!document->number() && document->kind() != DocumentKind::quote)
            ++overview.drafts;
    }
    overview.deadline = PeriodFigures::vatDeadline(period);
    return overview;
}

qint64 AccountingOverview::dueTaxesCents() const
{
    return grids.dueTaxesCents();
}

qint64 AccountingOverview::deductibleTaxesCents() const
{
    return grids.deductibleTaxesCents();
}

// The title already tells the direction, so −1250 with no tax owed is shown as 1250.
qint64 AccountingOverview::shownBalanceCents() const
{
    return owesTax() ? vatBalanceCents : saturatingNegate(vatBalanceCents);
}

QString AccountingOverview::vatCardTitle() const
{
    return owesTax() ? QStringLiteral("TVA à payer (grille 71)") : QStringLiteral("TVA à récupérer (grille 72)");
}

QString AccountingOverview::balanceCode() const
{
    return owesTax() ? QStringLiteral("71") : QStringLiteral("72");
}

QString AccountingOverview::balanceLabel() const
{
    return owesTax() ? QStringLiteral("Taxe due à l\u2019État") : QStringLiteral("Sommes dues par l\u2019État");
}

// Keeps the order of the grids and drops only zero rows; a negative amount stays visible.
QList<VatGrids::Row> AccountingOverview::shownRows() const
{
    QList<VatGrids::Row> shown;
    for (VatGrids::Row& row : grids.rows()) {
        if (row.amountCents != 0)
            shown.append(std::move(row));
    }
    return shown;
}

/*
 * Computes a period's export figures from its records. One pass over the documents counts them and
 * sums their net turnover; the same list, with the period's expenses, then yields the VAT grids
 * and their balance.
 */
#include "ExportSummary.h"

#include "billing/PeriodFigures.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "platform/Rounding.h"

ExportSummary ExportSummary::of(const AccountingPeriod& period, const ModelContext& context)
{
    // Counts and sums: the store's order spares the sorts.
    const auto documents = PeriodFigures::documentsInStoreOrder(period, context);
    ExportSummary summary;
    for (const auto& document : documents) {
        const qint64 net = DocumentTotals(document->lines(), document->vatMode()).netCents;
        // A credit note raises its own count but lowers the turnover: 1000,00 invoiced and 200,00
        // credited leave 800,00.
        if (document->kind() == DocumentKind::credit) {
            ++summary.creditNotes;
            summary.turnoverCents = Rounding::saturatingAdd(summary.turnoverCents, Rounding::saturatingNegate(net));
        } else {
            ++summary.invoices;
            summary.turnoverCents = Rounding::saturatingAdd(summary.turnoverCents, net);
        }
    }
    summary.grids = PeriodFigures::grids(documents, PeriodFigures::expensesInStoreOrder(period, context));
    summary.vatBalanceCents = summary.grids.balanceCents();
    return summary;
}

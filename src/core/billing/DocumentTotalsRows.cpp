/*
 * Computes the rows of the totals card from a document's lines, VAT mode, kind and number. Rows
 * are appended in display order, so the order of the calls is the order on screen.
 */
#include "DocumentTotalsRows.h"

#include "billing/BillingOptions.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

DocumentTotalsRows DocumentTotalsRows::of(const BillingDocument& document)
{
    const DocumentTotals totals(document.lines(), document.vatMode());
    const VatMode mode = document.vatMode();
    DocumentTotalsRows rows;
    rows.upper.append({QStringLiteral("Total HTVA"), Money::format(totals.netCents)});
    // Other modes get no VAT rows, even if the breakdown holds groups.
    if (mode == VatMode::standard) {
        for (const VatBreakdown& group : totals.breakdown)
            rows.upper.append({QStringLiteral("TVA ") + Money::rate(group.rate) + QStringLiteral(" sur ")
                    + Money::format(group.baseCents),
                Money::format(group.vatCents)});
    }
    if (const QString mention = BillingOptions::vatMention(mode); !mention.isEmpty())
        rows.mention = mention;
    const bool credit = document.kind() == DocumentKind::credit;
    rows.lower.append({credit ? QStringLiteral("Total crédité TVAC") : QStringLiteral("Total TVAC"),
        Money::format(Rounding::saturatingAdd(totals.netCents, totals.vatCents())), true});
    // Drafts, quotes and credit notes have no remaining amount to show.
    if (document.kind() == DocumentKind::invoice && document.number()) {
        const qint64 due = document.dueCents();
        // The remaining amount is emphasised only while something is owed; at zero or below the
        // row stays but is plain.
        rows.lower.append({QStringLiteral("Reste à payer"), Money::format(due), due > 0});
    }
    return rows;
}

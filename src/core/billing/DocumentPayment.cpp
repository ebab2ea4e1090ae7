/*
 * Decides whether a document has a payment card and supplies its wording and amounts. Amounts are
 * computed in cents from the document on each call, and nothing here writes to it.
 */
#include "DocumentPayment.h"

#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

namespace DocumentPayment {

bool shown(const BillingDocument& document)
{
    return document.number().has_value() && document.kind() != DocumentKind::quote;
}

QString title(DocumentKind kind)
{
    return kind == DocumentKind::credit ? QStringLiteral("Remboursement") : QStringLiteral("Paiement");
}

QString fullButton(DocumentKind kind)
{
    return kind == DocumentKind::credit ? QStringLiteral("Remboursée en totalité")
                                        : QStringLiteral("Payée en totalité");
}

qint64 fullAmountCents(const BillingDocument& document)
{
    const DocumentTotals totals(document.lines(), document.vatMode());
    // Saturating sums stop at the ends of the 64-bit range, where plain signed addition would be
    // undefined on overflow.
    const qint64 gross = Rounding::saturatingAdd(totals.netCents, totals.vatCents());
    if (document.kind() != DocumentKind::invoice)
        return gross;
    // A gross of 12 100 cents with 2 100 already credited leaves 10 000 to record.
    return Rounding::saturatingAdd(gross, Rounding::saturatingNegate(document.creditedCents()));
}

std::optional<QString> paidLine(const BillingDocument& document)
{
    const auto& date = document.paidDate();
    // Both conditions are needed: a date with nothing paid, or an amount without a date, gives no
    // line.
    if (!date || document.paidCents() <= 0)
        return std::nullopt;
    return Money::format(document.paidCents()) + QStringLiteral(" reçus le ") + Format::date(*date, false);
}

} // namespace DocumentPayment

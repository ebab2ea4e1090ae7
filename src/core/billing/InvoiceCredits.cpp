/*
 * Compares what credit notes take off an invoice with what the invoice records. One function
 * reports the excess over the invoice's total; the other scans the stored documents and raises
 * recorded amounts that are too low.
 */
#include "InvoiceCredits.h"

#include "billing/BillingService.h"
#include "model/BillingDocument.h"
#include "model/ModelContext.h"
#include "platform/Rounding.h"

#include <QHash>

namespace InvoiceCredits {

qint64 excessCents(const BillingDocument& document)
{
    if (document.kind() != DocumentKind::invoice || !document.number())
        return 0;
    // An invoice of 10 000 cents credited for 12 000 gives 2 000; one credited for 8 000 gives -2
    // 000, which becomes 0 below.
    const qint64 excess = Rounding::saturatingAdd(
        document.creditedCents(), Rounding::saturatingNegate(BillingService::grossCents(document)));
    return std::max<qint64>(excess, 0);
}

void settle(ModelContext& context, const QSet<QString>& invoices)
{
    if (invoices.isEmpty())
        return;
    // Credit notes may be fetched before their invoice, so both are collected first and matched
    // only after the scan.
    QHash<QString, std::shared_ptr<BillingDocument>> named;
    QHash<QString, qint64> credited;
    for (const auto& document : context.fetch<BillingDocument>()) {
        if (!document->number())
            continue;
        if (document->kind() == DocumentKind::invoice && invoices.contains(document->uuid()))
            named.insert(document->uuid(), document);
        const auto& related = document->relatedUUID();
        if (document->kind() == DocumentKind::credit && related && invoices.contains(*related))
            credited[*related]
                = Rounding::saturatingAdd(credited.value(*related), BillingService::grossCents(*document));
    }
    for (auto it = credited.cbegin(); it != credited.cend(); ++it) {
        const auto invoice = named.value(it.key());
        // With 3 000 recorded and credit notes of 3 000 and 2 000, the amount rises to 5 000. A
        // second run then finds nothing to raise.
        if (!invoice || invoice->creditedCents() >= it.value())
            continue;
        invoice->setCreditedCents(it.value());
        // The status is refreshed after the new amount is set, so that it can take it into
        // account.
        BillingService::refreshStatus(*invoice);
    }
}

} // namespace InvoiceCredits

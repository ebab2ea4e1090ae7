/*
 * Gathers what a billing row shows into one plain value that can be compared with another. The
 * static of() reads the document once, computing its total from the lines and taking the credit
 * excess and the badge from their own helpers. The spoken text is then built from those stored
 * fields alone, without going back to the document.
 */
#include "DocumentRowContent.h"

#include "billing/DocumentEditorTexts.h"
#include "billing/InvoiceCredits.h"
#include "model/BillingDocument.h"
#include "model/DocumentKindLabel.h"
#include "model/DocumentTotals.h"
#include "platform/Money.h"
#include "platform/Rounding.h"
#include "platform/Text.h"

#include <QStringList>

QString DocumentRowContent::symbolOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::quote:
        return QStringLiteral("doc.text");
    case DocumentKind::invoice:
        return QStringLiteral("doc.text.fill");
    case DocumentKind::credit:
        return QStringLiteral("arrow.uturn.backward.circle");
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn when a new kind is not handled.
    return QString();
}

DocumentRowContent DocumentRowContent::of(const BillingDocument& document, const QDateTime& now)
{
    DocumentRowContent content;
    const DocumentKind kind = document.kind();
    content.symbol = symbolOf(kind);
    content.numbered = document.number().has_value();
    content.title = document.number().value_or(documentKindLabel(kind) + QStringLiteral(" — brouillon"));
    const PartyInfo buyer = document.buyerInfo();
    // The company wins over the name, and the fallback text appears only when both are empty.
    content.buyer = !buyer.company.isEmpty() ? buyer.company
        : !buyer.name.isEmpty()              ? buyer.name
                                             : QStringLiteral("Sans client");
    const DocumentTotals totals(document.lines(), document.vatMode());
    content.total = Money::format(Rounding::saturatingAdd(totals.netCents, totals.vatCents()));
    // The field stays empty unless the excess is positive.
    if (const qint64 excess = InvoiceCredits::excessCents(document); excess > 0)
        content.excess = DocumentEditorTexts::excessText(excess);
    // Only the badge depends on the time passed in.
    content.badge = DocumentBadge::of(document, now);
    return content;
}

QString DocumentRowContent::spoken() const
{
    return Text::joinPresent({title, excess, buyer, total, badge.label}, QStringLiteral(", "));
}

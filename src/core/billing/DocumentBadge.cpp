/*
 * Condenses a document into one label and one colour role, asking first whether it is overdue and
 * only then looking at its status.
 */
#include "DocumentBadge.h"

#include "model/BillingDocument.h"

namespace {

DocumentBadge::Colour colourOf(DocumentStatus status)
{
    switch (status) {
    case DocumentStatus::draft:
        return DocumentBadge::Colour::muted;
    case DocumentStatus::issued:
        return DocumentBadge::Colour::accent;
    case DocumentStatus::accepted:
    case DocumentStatus::invoiced:
    case DocumentStatus::paid:
        return DocumentBadge::Colour::success;
    case DocumentStatus::refused:
    case DocumentStatus::credited:
        return DocumentBadge::Colour::refused;
    }
    return DocumentBadge::Colour::muted;
}

} // namespace

DocumentBadge DocumentBadge::of(const BillingDocument& document, const QDateTime& now)
{
    // This test must come first: an issued invoice past its due date would otherwise show its
    // plain status in the accent colour.
    if (document.isOverdue(now))
        return {QStringLiteral("En retard").toUpper(), Colour::overdue};
    const DocumentStatus status = document.status();
    // The label depends on the kind as well as the status, the colour on the status alone.
    return {documentStatusLabel(status, document.kind()).toUpper(), colourOf(status)};
}

/*
 * Gives the billing list its filters: their order, their French labels and the test a document
 * must pass. The label doubles as the key on the way back from the picker, so the labels have to
 * stay distinct.
 */
#include "BillingFilter.h"

#include "model/BillingDocument.h"

QList<BillingFilter> BillingFilter::allCases()
{
    return {Case::all, Case::quote, Case::invoice, Case::credit, Case::unpaid, Case::overdue, Case::draft};
}

std::optional<BillingFilter> BillingFilter::fromLabel(const QString& label)
{
    // The comparison is exact, case and accents included, and an unknown text gives nothing rather
    // than the "all" filter.
    for (BillingFilter filter : allCases()) {
        if (filter.label() == label)
            return filter;
    }
    return std::nullopt;
}

QString BillingFilter::label() const
{
    switch (m_case) {
    case Case::all:
        return QStringLiteral("Tout");
    case Case::quote:
        return QStringLiteral("Devis");
    case Case::invoice:
        return QStringLiteral("Factures");
    case Case::credit:
        return QStringLiteral("Notes de crédit");
    case Case::unpaid:
        return QStringLiteral("À encaisser");
    case Case::overdue:
        return QStringLiteral("En retard");
    case Case::draft:
        return QStringLiteral("Brouillons");
    }
    return QString();
}

bool BillingFilter::accepts(const BillingDocument& document, const QDateTime& now) const
{
    switch (m_case) {
    case Case::all:
        return true;
    case Case::quote:
        return document.kind() == DocumentKind::quote;
    case Case::invoice:
        return document.kind() == DocumentKind::invoice;
    case Case::credit:
        return document.kind() == DocumentKind::credit;
    case Case::unpaid:
        // Overdue invoices pass here too, since the due date is not looked at; issued quotes and
        // credit notes do not.
        return document.kind() == DocumentKind::invoice && document.status() == DocumentStatus::issued;
    case Case::overdue:
        // The one case that uses the given moment.
        return document.isOverdue(now);
    case Case::draft:
        return !document.number().has_value();
    }
    return false;
}

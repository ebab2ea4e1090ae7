#pragma once

#include "model/DocumentKind.h"

#include <QString>

#include <optional>

class BillingDocument;

// The payment card of a numbered invoice or credit note: its texts and the amount its one-step button records.
namespace DocumentPayment {

// Only a numbered invoice or credit note, whatever its status, records payments.
bool shown(const BillingDocument& document);

// "Paiement", or "Remboursement" for a credit note.
QString title(DocumentKind kind);
// "Payée en totalité", or "Remboursée en totalité" for a credit note.
QString fullButton(DocumentKind kind);

// The total with VAT, less what was credited for an invoice; 0 for an invoice credited in full.
qint64 fullAmountCents(const BillingDocument& document);

// "<amount> reçus le <date>" while something is paid and its date is set.
std::optional<QString> paidLine(const BillingDocument& document);

} // namespace DocumentPayment

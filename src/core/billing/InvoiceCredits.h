#pragma once

#include <QSet>
#include <QString>

class BillingDocument;
class ModelContext;

// What an invoice's numbered credit notes add up to, against the credited amount the invoice records. Two desks may
// credit one invoice at the same moment, each adding only its own credit note to the invoice it then sends, and the
// account keeps the last invoice sent; the credit notes, which are never deleted once numbered, say what was credited.
namespace InvoiceCredits {

// What is credited beyond the total with VAT of a numbered invoice; 0 for any other document, and when nothing is.
qint64 excessCents(const BillingDocument& document);

// Raises the credited amount of each numbered invoice named by uuid to what the numbered credit notes naming it add
// up to, and then its status. Never lowers it: a credit note may come later than the invoice it was added to.
void settle(ModelContext& context, const QSet<QString>& invoices);

} // namespace InvoiceCredits

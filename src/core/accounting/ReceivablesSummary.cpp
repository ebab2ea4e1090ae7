/*
 * Splits the amounts still due by days late and prepares the text of each row. of makes a single
 * pass in which an amount joins the total and exactly one of three buckets, so the buckets add up
 * to the total unless a sum saturates.
 */
#include "ReceivablesSummary.h"

#include "AccountingTexts.h"
#include "model/BillingDocument.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

ReceivablesSummary ReceivablesSummary::of(const QList<Receivable>& receivables)
{
    ReceivablesSummary summary;
    for (const Receivable& receivable : receivables) {
        const auto add
            = [&receivable](qint64& bucket) { bucket = Rounding::saturatingAdd(bucket, receivable.dueCents); };
        add(summary.totalCents);
        // 50,00 on its due date, 20,00 at 30 days and 10,00 at 31 fill one bucket each, for a
        // total of 80,00.
        if (receivable.daysLate <= 0)
            add(summary.notYetDueCents);
        else if (receivable.daysLate <= 30)
            add(summary.lateUpTo30Cents);
        else
            add(summary.lateOver30Cents);
        summary.rows.append(rowOf(receivable));
    }
    return summary;
}

ReceivablesSummary::Row ReceivablesSummary::rowOf(const Receivable& receivable)
{
    // The receivable must carry a document, as the pointer is not tested.
    const BillingDocument& document = *receivable.document;
    Row row;
    const PartyInfo buyer = document.buyerInfo();
    row.client = !buyer.company.isEmpty() ? buyer.company
        : !buyer.name.isEmpty()           ? buyer.name
                                          : QStringLiteral("Client");
    const auto& due = document.dueDate();
    // A missing due date and an invalid one both show a dash.
    row.detail = document.number().value_or(QString()) + QStringLiteral(" · échéance ")
        + (due && due->isValid() ? Format::date(*due, false) : QStringLiteral("—"));
    if (document.reminderCount() >= 1)
        row.detail += QStringLiteral(" · ") + QString::number(document.reminderCount()) + QStringLiteral(" rappel(s)");
    // The threshold matches the one in AccountingTexts::lateness, so flag and badge agree; change
    // them together.
    row.late = receivable.daysLate >= 1;
    row.lateness = AccountingTexts::lateness(receivable.daysLate);
    row.amount = Money::format(receivable.dueCents);
    return row;
}

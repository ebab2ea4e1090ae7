#pragma once

#include "AccountingPeriod.h"
#include "CustomerTotal.h"
#include "Receivable.h"
#include "VatGrids.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class BillingDocument;
class Expense;
class ModelContext;

// The accounting figures, computed from the records as the context holds them at the call (unsaved changes
// included); nothing is cached or stored. Texts are ordered by code points after canonical composition and every
// sort is stable, so records with equal keys keep the store's order.
namespace PeriodFigures {

// The numbered invoices and credit notes issued in the period, whatever their status; by issue date, then number.
QList<std::shared_ptr<BillingDocument>> documents(const AccountingPeriod& period, const ModelContext& context);
// The same documents in the store's order, for sums that do not depend on it.
QList<std::shared_ptr<BillingDocument>> documentsInStoreOrder(
    const AccountingPeriod& period, const ModelContext& context);
// The expenses dated in the period; by date, then supplier.
QList<std::shared_ptr<Expense>> expenses(const AccountingPeriod& period, const ModelContext& context);
// The same expenses in the store's order.
QList<std::shared_ptr<Expense>> expensesInStoreOrder(const AccountingPeriod& period, const ModelContext& context);
// The numbered documents of any kind whose payment (of at least a cent) was received in the period; by payment date.
QList<std::shared_ptr<BillingDocument>> payments(const AccountingPeriod& period, const ModelContext& context);
// The numbered invoices with an amount due that are not credited, at the day of the instant; most overdue first.
QList<Receivable> receivables(const ModelContext& context, const QDateTime& at);
// "Pas encore échue", "1 à 30 jours", "31 à 60 jours", "61 à 90 jours" or "Plus de 90 jours".
QString ageBucket(qint64 daysLate);

// The VAT return's grids of the documents and expenses given (those of one period).
VatGrids grids(
    const QList<std::shared_ptr<BillingDocument>>& documents, const QList<std::shared_ptr<Expense>>& expenses);
// The 20th of the month after the period, at midnight.
QDateTime vatDeadline(const AccountingPeriod& period);

// The Belgian VAT-registered clients invoiced at least 250.00 € before VAT in the calendar year, after their credit
// notes; by name, case set aside, in the user's locale.
QList<CustomerTotal> annualCustomerListing(int year, const ModelContext& context);
// The clients with a VAT number that is not Belgian invoiced under reverse charge in the period, without VAT and
// without those whose credit notes cancel their invoices; by VAT number.
QList<CustomerTotal> intraCommunityListing(const AccountingPeriod& period, const ModelContext& context);

} // namespace PeriodFigures

/*
 * Implements the expense record: the starting values of a new one, the list of its stored columns
 * and the amounts derived from them. Reading and writing both go through visitFields, which hands
 * out the members by reference.
 */
#include "Expense.h"

#include "platform/Rounding.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

Expense::Expense()
    : m_date(QDate::currentDate().startOfDay()), m_categoryRaw(rawText(ExpenseCategory::services)),
      m_createdAt(QDateTime::currentDateTime())
{
    m_uuid = StoredUuid(UuidText::make());
}

// Makes no uuid and takes no current date, unlike the default constructor: the stored values
// arrive through visitFields.
Expense::Expense(StoredRow)
{
}

std::optional<qint64> Expense::moment() const
{
    // The outer optional tells whether the moment was worked out, the inner one whether the date
    // is valid, so an invalid date is remembered too.
    if (!m_moment)
        m_moment = m_date.isValid() ? std::optional(m_date.toMSecsSinceEpoch()) : std::nullopt;
    return *m_moment;
}

void Expense::visitFields(FieldVisitor& visitor)
{
    // The visitor may read the date from the store or a pulled record.
    m_moment.reset();
    // These names and their order describe the stored columns, so changing either changes the
    // schema.
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    visitor.field("date", m_date);
    visitor.field("supplier", m_supplier);
    visitor.field("supplierVat", m_supplierVat);
    visitor.field("reference", m_reference);
    visitor.field("details", m_details);
    visitor.field("categoryRaw", m_categoryRaw);
    visitor.field("isCredit", m_isCredit);
    visitor.field("netCents", m_netCents);
    visitor.field("vatRate", m_vatRate);
    visitor.field("vatCents", m_vatCents);
    visitor.field("deductiblePercent", m_deductiblePercent);
    visitor.field("paid", m_paid);
    visitor.field("paidDate", m_paidDate);
    visitor.field("receiptName", m_receiptName);
    visitor.field("receiptSha256", m_receiptSha256);
    visitor.field("receiptSize", m_receiptSize);
    visitor.field("uploadedSha", m_uploadedSha);
    visitor.field("createdAt", m_createdAt);
}

ExpenseCategory Expense::category() const
{
    return fromRawText(m_categoryRaw, ExpenseCategory::services);
}

qint64 Expense::grossCents() const
{
    // isCredit plays no part here, so a caller that subtracts credit notes must look at it itself.
    return Rounding::saturatingAdd(m_netCents, m_vatCents);
}

qint64 Expense::deductibleVatCents() const
{
    // For example, 2101 cents of VAT deductible at 50 % give 1050.5, rounded to 1051.
    return Rounding::halfAwayFromZero(static_cast<double>(m_vatCents) * m_deductiblePercent / 100);
}

bool Expense::hasReceipt() const
{
    return !m_receiptSha256.isEmpty();
}

QString Expense::receiptPath() const
{
    return QStringLiteral("depenses/") + uuid() + u'/' + m_receiptName;
}

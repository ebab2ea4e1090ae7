/*
 * Turns one expense into the strings and flags of its row in the list, and that row into a single
 * spoken line. The strings are built once in of; spoken only joins them, so what is read aloud
 * follows what is shown.
 */
#include "ExpenseRowContent.h"

#include "AccountingTexts.h"
#include "model/Expense.h"
#include "platform/LocaleFormat.h"
#include "platform/Money.h"
#include "platform/Rounding.h"
#include "platform/Text.h"

#include <QStringList>

ExpenseRowContent ExpenseRowContent::of(const Expense& expense)
{
    // The sign is applied for display only and the record is left alone. Negation saturates
    // because the 64-bit minimum has no positive counterpart.
    const auto signedAmount
        = [&expense](qint64 cents) { return expense.isCredit() ? Rounding::saturatingNegate(cents) : cents; };
    ExpenseRowContent row;
    const QDateTime& date = expense.date();
    // An invalid date leaves day and month empty.
    if (date.isValid()) {
        row.day = QString::number(date.date().day());
        row.month = LocaleFormat::shortMonthAndYear(date.toMSecsSinceEpoch()).toUpper();
    }
    const QString supplier = expense.supplier().isEmpty() ? QStringLiteral("Fournisseur ?") : expense.supplier();
    row.title = expense.isCredit() ? QStringLiteral("Note de crédit · ") + supplier : supplier;
    // The category comes first and is never empty, so the detail never starts with a separator.
    QStringList parts{AccountingTexts::category(expense.category())};
    for (const QString& part : {expense.reference(), expense.details()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    row.detail = parts.join(QStringLiteral(" · "));
    row.hasReceipt = expense.hasReceipt();
    row.receiptBadge = row.hasReceipt ? QStringLiteral("JUSTIFICATIF") : QStringLiteral("SANS JUSTIFICATIF");
    row.gross = Money::format(signedAmount(expense.grossCents()));
    row.deductibleVat = QStringLiteral("TVA déd. ") + Money::format(signedAmount(expense.deductibleVatCents()));
    row.paid = expense.paid();
    row.paymentBadge = row.paid ? QStringLiteral("PAYÉ") : QStringLiteral("À PAYER");
    return row;
}

QString ExpenseRowContent::spoken() const
{
    // Day and month are joined by a space first, so they read as one item, "14 MARS 26", with no
    // comma between them.
    return Text::joinPresent({Text::joinPresent({day, month}, QStringLiteral(" ")), title, detail, receiptBadge, gross,
                                 deductibleVat, paymentBadge},
        QStringLiteral(", "));
}

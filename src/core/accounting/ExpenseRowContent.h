#pragma once

#include <QString>

class Expense;

// What one line of the expenses list shows, read from the record at each paint.
struct ExpenseRowContent {
    QString day; // the day of the month, without a leading zero
    QString month; // abbreviated month and two-digit year, upper case: "MARS 26"
    QString title; // "Note de crédit · " for a received credit note, then the supplier or "Fournisseur ?"
    QString detail; // the category, the supplier's invoice number and the description, the empty ones left out
    bool hasReceipt = false;
    QString receiptBadge; // "JUSTIFICATIF" or "SANS JUSTIFICATIF"
    QString gross; // the amount with VAT, negative for a credit note
    QString deductibleVat; // "TVA déd. " and the deductible VAT, negative for a credit note
    bool paid = false;
    QString paymentBadge; // "PAYÉ" or "À PAYER"

    static ExpenseRowContent of(const Expense& expense);
    // The line as assistive technology reads it: every text it shows, in reading order.
    QString spoken() const;

    friend bool operator==(const ExpenseRowContent&, const ExpenseRowContent&) = default;
};

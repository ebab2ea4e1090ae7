#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Why a billing rule refused a document, with the French message the document editor shows unchanged. The first
// nine codes are listed in the order in which the validation checks for them.
struct BillingError {
    enum class Code {
        notDraft,
        noLines,
        zeroTotal,
        noBuyer,
        sellerIncomplete, // missingFields
        invoiceNotIssued,
        creditTooHigh, // availableCents
        invalidPattern, // problem
        needsConnection,
        // A credit note whose total is negative would lower the credited amount of its invoice.
        creditNotPositive,
        // The document is already waiting for its number in another validation.
        validationInProgress,
        // The document was deleted, or its library closed, while it waited for its number.
        documentGone,
        // The series' local counter is at the end of its range: no next number can be made.
        counterExhausted,
        // A credit note's invoice could not be brought up to date from the account before the number was asked for.
        invoiceNotUpToDate,
        // The server was reached but did not answer the number in time; asked again, it gives the same one.
        serverTimedOut,
    };

    Code code = Code::notDraft;
    QStringList missingFields; // the labels of the seller data still missing, in the settings' order
    qint64 availableCents = 0; // what the invoice still has open for crediting
    QString problem; // the numbering pattern's problem, as the pattern check words it

    static BillingError of(Code code) { return BillingError{code, {}, 0, {}}; }
    static BillingError sellerIncomplete(const QStringList& missing)
    {
        return BillingError{Code::sellerIncomplete, missing, 0, {}};
    }
    static BillingError creditTooHigh(qint64 availableCents)
    {
        return BillingError{Code::creditTooHigh, {}, availableCents, {}};
    }
    static BillingError invalidPattern(const QString& problem)
    {
        return BillingError{Code::invalidPattern, {}, 0, problem};
    }

    QString message() const;

    friend bool operator==(const BillingError&, const BillingError&) = default;
};

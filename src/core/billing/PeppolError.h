#pragma once

#include <QString>

// Why a billing document cannot become an electronic invoice, with the French message the document editor shows.
// The codes are listed in the order in which the writer checks for them.
struct PeppolError {
    enum class Code {
        quote,
        notIssued, // no number, issue date or seller snapshot
        sellerVat, // the seller's VAT number gives no Peppol address
        buyerIdentifier, // vatNumber: the buyer's number as stored
        // A document without lines cannot be a valid electronic invoice; only synchronised data can carry one,
        // since the validation refuses such drafts.
        noLines,
    };

    Code code = Code::quote;
    QString vatNumber;

    static PeppolError of(Code code) { return PeppolError{code, {}}; }
    static PeppolError buyerIdentifier(const QString& vatNumber)
    {
        return PeppolError{Code::buyerIdentifier, vatNumber};
    }

    QString message() const;

    friend bool operator==(const PeppolError&, const PeppolError&) = default;
};

#pragma once

#include <QList>
#include <QString>

#include <optional>

class BillingDocument;

// What the totals card of the document editor shows, computed again from the document's lines and VAT mode: the
// net total and the VAT of each rate, the mention that stands for the VAT outside the standard mode, then the
// total with VAT and, for a numbered invoice, what is still to be paid.
struct DocumentTotalsRows {
    struct Row {
        QString label;
        QString amount;
        bool strong = false;
        friend bool operator==(const Row&, const Row&) = default;
    };

    QList<Row> upper; // above the divider
    std::optional<QString> mention; // between those rows and the divider
    QList<Row> lower; // under it

    static DocumentTotalsRows of(const BillingDocument& document);

    friend bool operator==(const DocumentTotalsRows&, const DocumentTotalsRows&) = default;
};

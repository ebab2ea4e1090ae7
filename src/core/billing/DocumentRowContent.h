#pragma once

#include "billing/DocumentBadge.h"
#include "model/DocumentKind.h"

#include <QDateTime>
#include <QString>

class BillingDocument;

// What the one-line summary of a billing document shows, for the billing list's painted rows and the client's row
// widgets alike: the kind's symbol (in the accent once numbered), the number or the kind's draft title, the buyer,
// the total with VAT and the status badge, and what an invoice is credited beyond its total. No date and no vehicle.
struct DocumentRowContent {
    QString symbol;
    // Numbered: the symbol in the accent, the title in white and monospaced.
    bool numbered = false;
    QString title;
    QString buyer;
    // Under the buyer, in the overdue colour: what an invoice is credited beyond its total; empty otherwise.
    QString excess;
    QString total;
    DocumentBadge badge;

    static DocumentRowContent of(const BillingDocument& document, const QDateTime& now);
    // The row as assistive technology reads it: every text it shows, in reading order.
    QString spoken() const;
    // The symbol of each kind of document.
    static QString symbolOf(DocumentKind kind);

    friend bool operator==(const DocumentRowContent&, const DocumentRowContent&) = default;
};

#pragma once

#include <QtGlobal>

#include <memory>

class BillingDocument;

// An invoice still open at a date, with the amount it still asks for and how late it is.
struct Receivable {
    std::shared_ptr<BillingDocument> document; // also the receivable's identity
    qint64 dueCents = 0; // always above 0
    // Whole calendar days from the due date's day to the reference day: negative while the due date lies ahead, 0 on
    // the due date and without a due date.
    qint64 daysLate = 0;

    friend bool operator==(const Receivable&, const Receivable&) = default;
};

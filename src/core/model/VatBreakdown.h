#pragma once

#include <QtGlobal>

// One VAT-rate group of a document's totals.
struct VatBreakdown {
    double rate = 0; // percent; the group's identity within one totals value
    qint64 baseCents = 0;
    qint64 vatCents = 0;

    friend bool operator==(const VatBreakdown&, const VatBreakdown&) = default;
};

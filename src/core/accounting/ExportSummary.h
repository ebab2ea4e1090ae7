#pragma once

#include "billing/AccountingPeriod.h"
#include "billing/VatGrids.h"

#include <QtGlobal>

class ModelContext;

// What the accountant export sheet shows of a period: its numbered invoices and credit notes, the net turnover
// (credit notes counted negatively), the VAT grids and the VAT balance. Computed afresh from the records.
struct ExportSummary {
    int invoices = 0;
    int creditNotes = 0;
    qint64 turnoverCents = 0;
    VatGrids grids;
    // (grid 54 + grid 63) − (grid 59 + grid 64): 0 or more is due to the State (grid 71), less is owed by it (72).
    qint64 vatBalanceCents = 0;

    bool hasDocuments() const { return invoices + creditNotes > 0; }

    static ExportSummary of(const AccountingPeriod& period, const ModelContext& context);

    friend bool operator==(const ExportSummary&, const ExportSummary&) = default;
};

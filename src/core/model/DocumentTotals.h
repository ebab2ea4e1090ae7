#pragma once

#include "DocumentLine.h"
#include "VatBreakdown.h"
#include "VatMode.h"

#include <QList>

// The money figures of a list of lines under a VAT mode. Lines are rounded to the cent one by one, then each rate
// group's VAT is rounded once; nothing else is rounded.
struct DocumentTotals {
    DocumentTotals(const QList<DocumentLine>& lines, VatMode vatMode);

    qint64 netCents = 0;
    QList<VatBreakdown> breakdown; // highest rate first; a single 0 % group outside the standard mode
    qint64 vatCents() const;
};

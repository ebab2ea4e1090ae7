#pragma once

#include "billing/AccountingPeriod.h"
#include "billing/VatGrids.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

class ModelContext;

// The figures of the "TVA et résultat" tab for one period, worked out from the store at each call: sales and
// purchases before VAT, the gross result, the VAT return's grids and balance, and the counts behind its reminders.
// Received and issued credit notes count negatively.
struct AccountingOverview {
    VatGrids grids;
    qint64 salesCents = 0;
    qint64 purchasesCents = 0;
    qint64 resultCents = 0;
    // (54 + 63) − (59 + 64): owed to the State from 0 up, to be recovered below.
    qint64 vatBalanceCents = 0;
    qint64 missingReceipts = 0; // expenses of the period without a stored receipt
    qint64 drafts = 0; // unnumbered invoices and credit notes of any date
    QDateTime deadline; // the usual filing date of the period's return

    // The period's numbered invoices and credit notes and its expenses, through the selections that the export
    // uses, so the screen and the package agree.
    static AccountingOverview of(const AccountingPeriod& period, const ModelContext& context);

    qint64 dueTaxesCents() const; // 54 + 63
    qint64 deductibleTaxesCents() const; // 59 + 64
    bool owesTax() const { return vatBalanceCents >= 0; }
    // The balance as shown: its absolute amount.
    qint64 shownBalanceCents() const;
    // "TVA à payer (grille 71)" or "TVA à récupérer (grille 72)".
    QString vatCardTitle() const;
    // "71" or "72".
    QString balanceCode() const;
    // "Taxe due à l’État" or "Sommes dues par l’État".
    QString balanceLabel() const;
    // The rows of the return whose amount is not 0, in its order.
    QList<VatGrids::Row> shownRows() const;

    friend bool operator==(const AccountingOverview&, const AccountingOverview&) = default;
};

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The amounts of the periodic VAT return's grids of a period, in cents, as the records' totals give them.
struct VatGrids {
    // Sales.
    qint64 grid01Cents = 0; // bases at 6 % in the standard VAT mode
    qint64 grid02Cents = 0; // bases at 12 %
    qint64 grid03Cents = 0; // bases at 21 %
    qint64 grid00Cents = 0; // bases at any other rate, 0 % included
    qint64 grid44Cents = 0; // reverse charge
    qint64 grid47Cents = 0; // export
    qint64 grid49Cents = 0; // issued credit notes
    qint64 grid54Cents = 0; // VAT of the standard-mode sales
    qint64 grid64Cents = 0; // VAT of the issued credit notes
    qint64 franchiseTurnoverCents = 0; // small-business franchise: outside the periodic return, so no row
    // Purchases.
    qint64 grid81Cents = 0; // goods
    qint64 grid82Cents = 0; // services and miscellaneous goods
    qint64 grid83Cents = 0; // investment goods
    qint64 grid85Cents = 0; // received credit notes
    qint64 grid59Cents = 0; // deductible VAT of purchases
    qint64 grid63Cents = 0; // deductible VAT of received credit notes

    struct Row {
        QString code;
        QString label;
        qint64 amountCents = 0;

        friend bool operator==(const Row&, const Row&) = default;
    };

    // The fifteen rows of the return in its order.
    QList<Row> rows() const;

    qint64 dueTaxesCents() const; // 54 + 63
    qint64 deductibleTaxesCents() const; // 59 + 64
    // Due less deductible: 0 or more is owed to the State (grid 71), less is owed by it (grid 72).
    qint64 balanceCents() const;

    friend bool operator==(const VatGrids&, const VatGrids&) = default;
};

/*
 * Lays the grids out as the rows of the VAT return and derives its totals from them. The sums
 * saturate and are worked out at each call, so they follow any change to the grids.
 */
#include "VatGrids.h"

#include "platform/Rounding.h"

QList<VatGrids::Row> VatGrids::rows() const
{
    // The order is that of the return, not of the codes: the bases of sales and purchases come
    // first, then the VAT amounts. Each code is tied to its field by hand here, so a new grid
    // needs its own row to be seen.
    return {
        {QStringLiteral("00"), QStringLiteral("Opérations soumises à un régime particulier / taux 0 %"), grid00Cents},
        {QStringLiteral("01"), QStringLiteral("Opérations à 6 % (base)"), grid01Cents},
        {QStringLiteral("02"), QStringLiteral("Opérations à 12 % (base)"), grid02Cents},
        {QStringLiteral("03"), QStringLiteral("Opérations à 21 % (base)"), grid03Cents},
        {QStringLiteral("44"), QStringLiteral("Services intracommunautaires — autoliquidation (base)"), grid44Cents},
        {QStringLiteral("47"), QStringLiteral("Autres opérations exemptées — exportations (base)"), grid47Cents},
        {QStringLiteral("49"), QStringLiteral("Notes de crédit émises (base)"), grid49Cents},
        {QStringLiteral("81"), QStringLiteral("Achats de marchandises, matières premières (base)"), grid81Cents},
        {QStringLiteral("82"), QStringLiteral("Achats de services et biens divers (base)"), grid82Cents},
        {QStringLiteral("83"), QStringLiteral("Achats de biens d’investissement (base)"), grid83Cents},
        {QStringLiteral("85"), QStringLiteral("Notes de crédit reçues (base)"), grid85Cents},
        {QStringLiteral("54"), QStringLiteral("TVA due sur les opérations des grilles 01, 02 et 03"), grid54Cents},
        {QStringLiteral("63"), QStringLiteral("TVA à reverser mentionnée sur les notes de crédit reçues"), grid63Cents},
        {QStringLiteral("59"), QStringLiteral("TVA déductible"), grid59Cents},
        {QStringLiteral("64"), QStringLiteral("TVA à récupérer mentionnée sur les notes de crédit émises"),
            grid64Cents},
    };
}

qint64 VatGrids::dueTaxesCents() const
{
    return Rounding::saturatingAdd(grid54Cents, grid63Cents);
}

qint64 VatGrids::deductibleTaxesCents() const
{
    return Rounding::saturatingAdd(grid59Cents, grid64Cents);
}

// With 2100 in grid 54, 500 in grid 59, 100 in grid 64 and nothing in grid 63, 2100 is due and 600
// deductible, which leaves 1500 to pay.
qint64 VatGrids::balanceCents() const
{
    return Rounding::saturatingAdd(dueTaxesCents(), Rounding::saturatingNegate(deductibleTaxesCents()));
}

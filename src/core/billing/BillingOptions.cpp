/*
 * Holds the fixed choices of the VAT pickers and finds a stored value among them. A position
 * returned by the lookups is valid for the list they search, so the order of each list is also the
 * order of its picker.
 */
#include "BillingOptions.h"

#include "model/RawEnum.h"
#include "model/VatMode.h"

namespace BillingOptions {

QList<VatModeOption> vatModes()
{
    return {
        {rawText(VatMode::standard), QStringLiteral("TVA belge")},
        {rawText(VatMode::franchise), QStringLiteral("Franchise des petites entreprises")},
        {rawText(VatMode::reverseCharge), QStringLiteral("Autoliquidation (client pro UE)")},
        {rawText(VatMode::exportSale), QStringLiteral("Exportation hors UE")},
    };
}

QString vatModeLabel(VatMode mode)
{
    const auto index = vatModeIndex(rawText(mode));
    // This tests whether a position was found, not its value: the standard mode sits at position 0
    // and still gets its label.
    return index ? vatModes().at(*index).label : QString();
}

QString vatMention(VatMode mode)
{
    switch (mode) {
    case VatMode::standard:
        return QString();
    case VatMode::franchise:
        return QStringLiteral("Régime particulier de franchise des petites entreprises — TVA non applicable.");
    case VatMode::reverseCharge:
        return QStringLiteral("Autoliquidation — Article 196 de la directive 2006/112/CE. TVA due par le preneur.");
    case VatMode::exportSale:
        return QStringLiteral("Exonération de TVA — livraison/prestation hors Union européenne (art. 39 du Code TVA).");
    }
    return QString();
}

QList<double> vatRates()
{
    // Rates are percentages, not fractions.
    return {21, 12, 6, 0};
}

std::optional<int> vatModeIndex(const QString& raw)
{
    const QList<VatModeOption> modes = vatModes();
    for (int index = 0; index < modes.size(); ++index) {
        if (modes[index].raw == raw)
            return index;
    }
    return std::nullopt;
}

std::optional<int> vatRateIndex(double rate)
{
    const QList<double> rates = vatRates();
    for (int index = 0; index < rates.size(); ++index) {
        // Exact comparison works because these whole numbers have exact double values: 6 gives
        // position 2, 0 gives position 3, and 5.5 gives nothing.
        if (rates[index] == rate)
            return index;
    }
    return std::nullopt;
}

} // namespace BillingOptions

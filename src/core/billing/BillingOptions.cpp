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

QList<double> vatRates()
{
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
        if (rates[index] == rate)
            return index;
    }
    return std::nullopt;
}

} // namespace BillingOptions

#pragma once

#include "model/VatMode.h"

#include <QList>
#include <QString>

#include <optional>

// The choices of the billing pickers (the settings' defaults and a document's own): the VAT regimes with their
// labels and the VAT rates. A stored value that is none of them selects no option.
namespace BillingOptions {

struct VatModeOption {
    QString raw;
    QString label;
};

QList<VatModeOption> vatModes();
// The label of a document's VAT mode, as the picker shows it.
QString vatModeLabel(VatMode mode);
// The legal mention printed and shown in place of the VAT outside the standard mode; empty in the standard mode.
QString vatMention(VatMode mode);
QList<double> vatRates();

// The position of the stored value among the options, or nothing when it is not one of them.
std::optional<int> vatModeIndex(const QString& raw);
std::optional<int> vatRateIndex(double rate);

} // namespace BillingOptions

/*
 * Sums billing lines and groups them by VAT rate, then sorts the groups and works out their VAT.
 * The VAT comes last because it is rounded on a group's complete base.
 */
#include "DocumentTotals.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

DocumentTotals::DocumentTotals(const QList<DocumentLine>& lines, VatMode vatMode)
{
    for (const DocumentLine& line : lines) {
        const qint64 net = line.netCents();
        netCents = Rounding::saturatingAdd(netCents, net);
        // Outside the standard mode the line's own rate is ignored, so all lines share the group
        // at 0.
        const double key = vatMode == VatMode::standard ? line.vatRate : 0.0;
        auto group = std::find_if(
            breakdown.begin(), breakdown.end(), [key](const VatBreakdown& existing) { return existing.rate == key; });
        if (group == breakdown.end())
            breakdown.append(VatBreakdown{key, net, 0});
        else
            group->baseCents = Rounding::saturatingAdd(group->baseCents, net);
    }
    // A rate that is no number would break the ordering; it goes last.
    const auto orderKey
        = [](double rate) { return std::isnan(rate) ? -std::numeric_limits<double>::infinity() : rate; };
    std::stable_sort(breakdown.begin(), breakdown.end(),
        [&](const VatBreakdown& a, const VatBreakdown& b) { return orderKey(a.rate) > orderKey(b.rate); });
    // Rounding once per group matters: two lines of 12 cents at 21 % give 5.04, so 5 cents, where
    // rounding each line's 2.52 would give 6.
    for (VatBreakdown& group : breakdown)
        group.vatCents = Rounding::halfAwayFromZero(static_cast<double>(group.baseCents) * group.rate / 100);
}

qint64 DocumentTotals::vatCents() const
{
    qint64 sum = 0;
    for (const VatBreakdown& group : breakdown)
        sum = Rounding::saturatingAdd(sum, group.vatCents);
    return sum;
}

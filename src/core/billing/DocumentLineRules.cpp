/*
 * Checks typed line values and edits a BillingDocument's lines, then turns lines and jobs into
 * display texts. Each edit takes its own copy of the line list, changes it and hands it back
 * through setLines, so the document changes only at that last call. Invoice lines for jobs come
 * from BillingService, while the cell functions format a line without changing it.
 */
#include "DocumentLineRules.h"

#include "billing/BillingOptions.h"
#include "billing/BillingService.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/NumericEntry.h"

#include <algorithm>
#include <cmath>

namespace DocumentLineRules {

bool acceptsQuantity(double quantity)
{
    // Negative quantities pass, down to -1 000 000; NaN and both infinities are refused.
    return std::isfinite(quantity) && std::abs(quantity) <= maxQuantity;
}

bool acceptsUnitCents(qint64 cents)
{
    // Comparing against both bounds avoids taking the absolute value of the lowest qint64, which
    // would overflow. Negative prices pass.
    return cents >= -maxUnitCents && cents <= maxUnitCents;
}

bool acceptsDiscount(double percent)
{
    return std::isfinite(percent) && percent >= 0 && percent <= maxDiscountPercent;
}

DocumentLine emptyLine(const BillingSettings& settings)
{
    DocumentLine line;
    line.quantity = 1;
    line.unitCents = 0;
    line.vatRate = settings.defaultVatRate();
    line.discountPercent = 0;
    return line;
}

bool updateLine(BillingDocument& document, const QUuid& id, const std::function<void(DocumentLine&)>& change)
{
    // The callback works on this copy. If it changed the document's lines itself, the setLines
    // call below would overwrite that change.
    QList<DocumentLine> lines = document.lines();
    const auto found
        = std::find_if(lines.begin(), lines.end(), [&id](const DocumentLine& line) { return line.id == id; });
    // Returning before setLines keeps a missing id from causing a write. If several lines had the
    // id, only the first would be changed.
    if (found == lines.end())
        return false;
    change(*found);
    document.setLines(lines);
    return true;
}

void removeLine(BillingDocument& document, const QUuid& id)
{
    QList<DocumentLine> lines = document.lines();
    lines.removeIf([&id](const DocumentLine& line) { return line.id == id; });
    // Unlike updateLine, this writes the list back even when no line had the id.
    document.setLines(lines);
}

QList<JobEntry> jobEntries(const Client& client)
{
    QList<std::shared_ptr<Job>> jobs = client.jobs();
    // The strict comparison treats equal moments as ties, which the stable sort leaves in the
    // client's order.
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->moment() > b->moment(); });
    QList<JobEntry> entries;
    for (const auto& job : jobs) {
        const auto vehicle = job->vehicle();
        entries.append({job,
            Format::date(job->date(), false) + QStringLiteral(" — ") + job->title() + QStringLiteral(" — ")
                + (vehicle ? vehicle->displayName() : QString())});
    }
    return entries;
}

void addJob(BillingDocument& document, const Job& job, const BillingSettings& settings)
{
    QList<DocumentLine> lines = document.lines();
    lines.append(BillingService::line(job, settings));
    document.setLines(lines);
    // Only the first labelled job sets the vehicle; adding a job for another vehicle later leaves
    // the label as it is.
    if (document.vehicleLabel().isEmpty())
        document.setVehicleLabel(BillingService::vehicleLabel(job.vehicle().get()));
}

Cells readOnlyCells(const DocumentLine& line, VatMode mode)
{
    return {
        NumericEntry::decimalText(line.quantity),
        Money::format(line.unitCents),
        line.discountPercent == 0 ? QStringLiteral("—") : Money::rate(line.discountPercent),
        mode == VatMode::standard ? Money::rate(line.vatRate) : QStringLiteral("—"),
        Money::format(line.netCents()),
    };
}

Cells fieldCells(const DocumentLine& line)
{
    // The cast comes before the division so that the cents survive: 1 250 gives 12.5, where an
    // integer division would give 12.
    return {
        NumericEntry::decimalText(line.quantity),
        NumericEntry::amountText(double(line.unitCents) / 100),
        NumericEntry::decimalText(line.discountPercent),
        BillingOptions::vatRateIndex(line.vatRate) ? Money::rate(line.vatRate) : QString(),
        Money::format(line.netCents()),
    };
}

} // namespace DocumentLineRules

/*
 * Builds the display texts for a billing party and for the client and vehicle pickers. A party
 * block is assembled from top to bottom, each part that is empty being left out, and each line
 * carries the style it is drawn in.
 */
#include "DocumentParties.h"

#include "billing/BillingService.h"
#include "model/Client.h"
#include "model/PartyInfo.h"
#include "model/Vehicle.h"

namespace DocumentParties {

QList<PartyLine> partyLines(const PartyInfo& party, const QString& empty)
{
    // Without a company or a name the block is this one line, even when an address or VAT number
    // is filled in.
    if (party.company.isEmpty() && party.name.isEmpty())
        return {{empty, PartyLine::Style::empty}};
    QList<PartyLine> lines;
    const bool company = !party.company.isEmpty();
    lines.append({company ? party.company : party.name, PartyLine::Style::title});
    // The name gets its own line only when the company took the title; otherwise it would appear
    // twice.
    if (company && !party.name.isEmpty())
        lines.append({party.name, PartyLine::Style::name});
    for (const QString& address : party.addressLines())
        lines.append({address, PartyLine::Style::detail});
    if (!party.vatNumber.isEmpty())
        lines.append({QStringLiteral("TVA : ") + party.vatNumber, PartyLine::Style::detail});
    return lines;
}

QString clientEntry(const Client& client)
{
    QString entry = client.fullName();
    if (!client.company().isEmpty())
        entry += QStringLiteral(" — ") + client.company();
    return entry;
}

QStringList vehicleEntries(const Client& client)
{
    QStringList entries;
    for (const auto& vehicle : client.vehicles())
        entries.append(BillingService::vehicleLabel(vehicle.get()));
    return entries;
}

} // namespace DocumentParties

/*
 * Builds sample parties, lines and documents in memory, without a store. The invoice function
 * brings the other helpers together into one document, and each call returns a new one, so a test
 * can change its copy without touching another test's.
 */
#pragma once

#include "model/BillingDocument.h"
#include "model/DocumentLine.h"
#include "model/PartyInfo.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <memory>

// Issued documents held in memory for the electronic-invoice tests: a Liège garage selling to a Brussels company,
// dated 14 March 2026.
namespace PeppolFixture {

inline PartyInfo seller()
{
    PartyInfo party;
    party.name = QStringLiteral("Marc Durand");
    party.company = QStringLiteral("Garage Durand & Fils");
    party.street = QStringLiteral("Rue de la Gare 12");
    party.postalCode = QStringLiteral("4000");
    party.city = QStringLiteral("Liège");
    // Written with a space and dots, while the buyer's number below is compact, so code reading
    // both parties meets both forms.
    party.vatNumber = QStringLiteral("BE 0123.456.749");
    party.email = QStringLiteral("atelier@durand.be");
    party.phone = QStringLiteral("+32 4 123 45 67");
    party.iban = QStringLiteral("BE68 5390 0754 7034");
    party.bic = QStringLiteral("GKCCBEBB");
    return party;
}

inline PartyInfo buyer()
{
    PartyInfo party;
    party.name = QStringLiteral("Anne Lebrun");
    party.company = QStringLiteral("Transports L'Éclair");
    party.street = QStringLiteral("Avenue Louise 5");
    party.postalCode = QStringLiteral("1050");
    party.city = QStringLiteral("Bruxelles");
    party.vatNumber = QStringLiteral("BE0202239951");
    party.email = QStringLiteral("compta@eclair.be");
    return party;
}

inline DocumentLine line(
    const QString& description, qint64 unitCents, double vatRate = 21, double quantity = 1, double discountPercent = 0)
{
    DocumentLine made;
    made.description = description;
    made.unitCents = unitCents;
    made.vatRate = vatRate;
    made.quantity = quantity;
    made.discountPercent = discountPercent;
    return made;
}

inline QDateTime day(int year, int month, int dayOfMonth)
{
    // The first valid instant of the local day, so it depends on the time zone of the process.
    return QDate(year, month, dayOfMonth).startOfDay();
}

// An issued invoice F2026-0042 of one line of 100.00 € at 21 %, due 15 days later, unpaid.
inline std::shared_ptr<BillingDocument> invoice(DocumentKind kind = DocumentKind::invoice)
{
    auto document = std::make_shared<BillingDocument>(kind);
    // Any kind other than credit gets the invoice number, quotes included.
    document->setNumber(kind == DocumentKind::credit ? QStringLiteral("NC2026-0007") : QStringLiteral("F2026-0042"));
    document->setIssueDate(day(2026, 3, 14));
    // Due date and payment reference are set for the invoice kind only; a credit note leaves here
    // with neither.
    if (kind == DocumentKind::invoice) {
        document->setDueDate(day(2026, 3, 29));
        document->setStructuredReference(QStringLiteral("+++000/0000/04242+++"));
    }
    document->setSeller(seller());
    document->setBuyer(buyer());
    document->setVehicleLabel(QStringLiteral("Volkswagen Golf 2.0 TDI · 1-ABC-123"));
    // 10000 cents net at 21 % make 2100 of VAT and 12100 gross.
    document->setLines({line(QStringLiteral("Reprogrammation moteur Stage 1"), 10000)});
    return document;
}

} // namespace PeppolFixture

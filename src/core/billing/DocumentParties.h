#pragma once

#include <QList>
#include <QString>

class Client;
struct PartyInfo;

// The texts of the document editor's parties: the block of one party, the entries of the client and vehicle
// pickers.
namespace DocumentParties {

inline const QString noClient = QStringLiteral("Aucun client choisi");
inline const QString chooseClient = QStringLiteral("Choisir…");
inline const QString noVehicle = QStringLiteral("Aucun véhicule");

// One line of a party block, with the look it takes.
struct PartyLine {
    enum class Style {
        empty, // the empty text, muted
        title, // the company, else the name: 13 bold
        name, // the name under a company: 11
        detail, // address lines and VAT number: 11, secondary
    };
    QString text;
    Style style = Style::detail;
    friend bool operator==(const PartyLine&, const PartyLine&) = default;
};

// The company (else the name) in bold, the name under a company, the address lines and "TVA : " with the VAT
// number; only the empty text when the party has neither company nor name.
QList<PartyLine> partyLines(const PartyInfo& party, const QString& empty);

// The client picker's entry: the full name, then " — " and the company when there is one.
QString clientEntry(const Client& client);

// The vehicle picker's values after "Aucun véhicule": the label of each of the client's vehicles, in the client's
// order.
QStringList vehicleEntries(const Client& client);

} // namespace DocumentParties

#pragma once

#include "ClientRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the card of a received intake form says, worked out from the form as the server sent it: its receipt line,
// its appointment box, the lines of its client and vehicle columns, and the texts of the refusal and of the list.
// Values are shown as received; a missing key reads as the empty text.
namespace IntakeCard {

// One line of a column, with the look it is drawn in.
struct Line {
    enum class Look {
        plain, // default text colour
        secondary, // the secondary text colour
        vehicle, // bold, after the car symbol
        vin, // monospaced, smaller, secondary
    };
    QString text;
    Look look = Look::plain;

    friend bool operator==(const Line&, const Line&) = default;
};

// The moment of an internet date-time ("2026-03-14T09:30:00Z", "2026-03-14T09:30:00+01:00"): full date, "T", time
// with seconds and a zone, without fraction. Anything else, a missing zone included, gives none.
std::optional<QDateTime> receivedAt(const QString& createdAt);

// "Reçue le " and the moment with its time; empty when createdAt does not read.
QString receiptLine(const ClientRequest& request);

// The appointment box's label: "RDV demandé sur le site : " and the requested date, written out in full when it
// reads, else as received.
QString appointmentLabel(const ClientRequest& request);
// The requested service followed by what accepting also creates.
QString appointmentService(const ClientRequest& request);

// The client column: the company with its VAT number, the phone and e-mail, the address; each left out when empty.
QList<Line> clientLines(const ClientRequest& request);
// The vehicle column: nothing when the form has no vehicle; else its title, its details (even when empty) and its
// VIN when there is one.
QList<Line> vehicleLines(const ClientRequest& request);

// "Refuser la fiche de " and the form's name, " ?".
QString refusalTitle(const ClientRequest& request);
// "Fiches à valider (" and the count, ")".
QString listTitle(qsizetype count);

} // namespace IntakeCard

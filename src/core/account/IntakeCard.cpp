/*
 * Turns an intake form into the French texts of its card, without drawing anything or changing the
 * form. The column functions return lines in display order, each with a look for the view to
 * apply. Dates are parsed first and formatted only when they read; otherwise the appointment falls
 * back to the received text and the receipt line to nothing.
 */
#include "IntakeCard.h"

#include "platform/Format.h"
#include "platform/LocaleFormat.h"
#include "platform/Text.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace IntakeCard {

namespace {

QString value(const QMap<QString, QString>& map, const char* key)
{
    return map.value(QLatin1StringView(key));
}

const QString dot = QStringLiteral(" · ");

} // namespace

std::optional<QDateTime> receivedAt(const QString& createdAt)
{
    // Qt's ISO reader also takes a missing zone, a fraction or missing seconds: the form is checked first.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:(Z)|([+-])([0-9]{2}):([0-9]{2}))$"));
    const QRegularExpressionMatch match = form.match(createdAt);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern lets impossible values such as month 13 or hour 25 through; they stop here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    // Group 7 holds the "Z", which leaves the offset at 0. Otherwise sign, hours and minutes are
    // in groups 8 to 10: "-05:30" gives -(5 × 3600 + 30 × 60) = -19800 seconds.
    if (match.captured(7).isEmpty()) {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (match.captured(8) == u"-" ? -1 : 1);
    }
    const QDateTime moment(date, time, QTimeZone(offset));
    // An offset such as "+23:00" passes the check above but lies beyond the range QTimeZone takes,
    // so the moment can still be invalid.
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString receiptLine(const ClientRequest& request)
{
    const std::optional<QDateTime> moment = receivedAt(request.createdAt);
    return moment ? QStringLiteral("Reçue le ") + Format::date(*moment, true) : QString();
}

QString appointmentLabel(const ClientRequest& request)
{
    const std::optional<QDateTime> date = request.appointmentDate();
    // A form without an appointment reads as an empty map, and the label then ends after its
    // colon.
    const QString shown = date ? LocaleFormat::fullDateShortTime(date->toMSecsSinceEpoch())
                               : value(request.appointment.value_or(QMap<QString, QString>()), "date");
    return QStringLiteral("RDV demandé sur le site : ") + shown;
}

QString appointmentService(const ClientRequest& request)
{
    return value(request.appointment.value_or(QMap<QString, QString>()), "service")
        + QStringLiteral(" — accepter crée aussi l’intervention « Planifiée » à cette date.");
}

QList<Line> clientLines(const ClientRequest& request)
{
    const QMap<QString, QString>& client = request.client;
    QList<Line> lines;
    const QString company = value(client, "company");
    // The VAT number appears only beside a company name.
    if (!company.isEmpty()) {
        const QString vat = value(client, "vatNumber");
        lines.append({vat.isEmpty() ? company : company + QStringLiteral(" · TVA ") + vat, Line::Look::plain});
    }
    const QString contact = Text::joinPresent({value(client, "phone"), value(client, "email")}, dot);
    if (!contact.isEmpty())
        lines.append({contact, Line::Look::plain});
    // Two joins, since the separators differ: "Rue Haute 5", "1000", "Bruxelles" and "Belgique"
    // give "Rue Haute 5 1000 Bruxelles · Belgique".
    const QString street = Text::joinPresent(
        {value(client, "street"), value(client, "postalCode"), value(client, "city")}, QStringLiteral(" "));
    const QString address = Text::joinPresent({street, value(client, "country")}, dot);
    if (!address.isEmpty())
        lines.append({address, Line::Look::secondary});
    return lines;
}

QList<Line> vehicleLines(const ClientRequest& request)
{
    // Only brand, model and plate count here, so a form with just a VIN or a mileage gets no
    // lines.
    if (!request.hasVehicle())
        return {};
    const QMap<QString, QString>& vehicle = request.vehicle;
    QList<Line> lines;
    // Added even when empty, as for a form with only a plate, so the title is the first line and
    // the details the second.
    lines.append(
        {Text::trimSpaces(value(vehicle, "brand") + u' ' + value(vehicle, "model") + u' ' + value(vehicle, "engine")),
            Line::Look::vehicle});
    // The unit is attached before the join, so a missing mileage does not leave a lone " km".
    const QString mileage = value(vehicle, "mileage");
    lines.append({Text::joinPresent(
                      {value(vehicle, "year"), value(vehicle, "plate"), value(vehicle, "fuel"),
                          value(vehicle, "gearbox"), mileage.isEmpty() ? QString() : mileage + QStringLiteral(" km")},
                      dot),
        Line::Look::secondary});
    const QString vin = value(vehicle, "vin");
    if (!vin.isEmpty())
        lines.append({QStringLiteral("VIN ") + vin, Line::Look::vin});
    return lines;
}

QString refusalTitle(const ClientRequest& request)
{
    // name() has a last fallback, so the question does not end up without a name.
    return QStringLiteral("Refuser la fiche de ") + request.name() + QStringLiteral(" ?");
}

QString listTitle(qsizetype count)
{
    return QStringLiteral("Fiches à valider (") + QString::number(count) + u')';
}

} // namespace IntakeCard

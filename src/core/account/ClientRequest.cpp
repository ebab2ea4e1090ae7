/*
 * Reads an intake form from the server's JSON and derives from its text maps what a list or card
 * shows. Nothing is computed while reading: the name, initials and appointment are worked out at
 * each call, so they follow the maps if these change.
 */
#include "ClientRequest.h"

#include "Initials.h"
#include "ServerJson.h"

#include "platform/Text.h"

#include <QRegularExpression>
#include <QTimeZone>

QString ClientRequest::name() const
{
    // With only a last name the joined text is " Dupont", and the trim removes the leading space;
    // with neither name it leaves nothing and the company is tried.
    const QString full
        = Text::trimSpaces(client.value(QStringLiteral("firstName")) + u' ' + client.value(QStringLiteral("lastName")));
    if (!full.isEmpty())
        return full;
    const QString company = client.value(QStringLiteral("company"));
    return company.isEmpty() ? QStringLiteral("Client sans nom") : company;
}

QString ClientRequest::initials() const
{
    // Built on name(), so the fallbacks count too: the company "Garage Martin" gives "GM" and a
    // nameless form "CS".
    return Initials::of(name().split(u' ', Qt::SkipEmptyParts).mid(0, 2));
}

bool ClientRequest::hasVehicle() const
{
    for (const char* key : {"brand", "model", "plate"}) {
        if (!vehicle.value(QLatin1StringView(key)).isEmpty())
            return true;
    }
    return false;
}

std::optional<QDateTime> ClientRequest::appointmentDate() const
{
    // The pattern checks only the shape: "2026-02-30 10:00" passes it and is refused below as an
    // invalid date. Without an appointment the text is empty and does not match.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2})$"));
    const QString text = appointment ? appointment->value(QStringLiteral("date")) : QString();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt());
    // The fixed zone makes the moment independent of this computer's own: "2026-07-01 09:00" is
    // 07:00 UTC.
    const QDateTime moment(date, time, QTimeZone(QByteArrayLiteral("Europe/Brussels")));
    if (!date.isValid() || !time.isValid() || !moment.isValid())
        return std::nullopt;
    return moment;
}

std::optional<ClientRequest> ClientRequest::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ClientRequest request;
    if (!ServerJson::required(object, "id", request.id) || !ServerJson::required(object, "createdAt", request.createdAt)
        || !ServerJson::required(object, "client", request.client)
        || !ServerJson::required(object, "vehicle", request.vehicle)
        || !ServerJson::optional(object, "appointment", request.appointment))
        return std::nullopt;
    return request;
}

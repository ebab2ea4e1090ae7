/*
 * Works out the texts of a job's page from the job and its vehicle, with a fallback wherever the
 * vehicle or a figure is missing. It also turns a picked date and time into a local one that
 * exists. The functions keep no state and do not depend on each other.
 */
#include "JobPageText.h"

#include "model/Job.h"
#include "model/Vehicle.h"

#include "platform/Format.h"
#include "platform/Rounding.h"

#include <QStringList>

namespace JobPageText {

QString navigationTitle(const Job& job)
{
    const auto vehicle = job.vehicle();
    return vehicle ? vehicle->displayName() : QStringLiteral("Intervention");
}

QString largeName(const Job& job)
{
    const auto vehicle = job.vehicle();
    return (vehicle ? vehicle->displayName() : QStringLiteral("Véhicule")).toUpper();
}

QString vehicleLine(const Job& job)
{
    const auto vehicle = job.vehicle();
    // Without vehicle the date is left out too, though the job has one.
    if (!vehicle)
        return {};
    QStringList parts;
    for (const QString& part :
        {vehicle->plate().toUpper(), vehicle->engine(), vehicle->ecu(), Format::date(job.date(), false)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> gain(std::optional<qint64> stock, std::optional<qint64> tuned, const QString& unit)
{
    if (!stock || !tuned || *stock < 1)
        return std::nullopt;
    // With stock 150 and tuned 190 the difference is 40 and 40 / 150 * 100 = 26.67 rounds to 27. A
    // sum beyond the range of qint64 stops at its limit instead of overflowing.
    const qint64 difference = Rounding::saturatingAdd(*tuned, Rounding::saturatingNegate(*stock));
    const qint64 percent = Rounding::halfAwayFromZero(double(difference) / double(*stock) * 100);
    // No gain counts as "+0". A loss gets its minus from QString::number(), and one that rounds to
    // 0 percent shows none there: 399 for 400 gives "-1" and "0 %".
    const QString sign = difference >= 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(difference) + u' ' + unit + QStringLiteral("  (") + sign + QString::number(percent)
        + QStringLiteral(" %)");
}

QDateTime pickedDate(const QDate& date, const QTime& time)
{
    // Walks the wall clock forward a minute at a time; gaps last an hour in most zones and never a day.
    const QDateTime wall(date, time, Qt::UTC);
    // Step 0 tries the picked time itself, so a valid one comes back unchanged. With a gap from
    // 02:00 to 03:00, 02:30 reaches 03:00 after 30 steps. The wall clock is kept in UTC, which has
    // no gaps, so each step is exactly one minute.
    for (int minutes = 0; minutes <= 24 * 60; ++minutes) {
        const QDateTime shifted = wall.addSecs(qint64(minutes) * 60);
        const QDateTime local(shifted.date(), shifted.time());
        if (local.isValid())
            return local;
    }
    // Reached when the date itself is invalid, as adding minutes never makes it valid.
    return {};
}

QString figure(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("—");
}

} // namespace JobPageText

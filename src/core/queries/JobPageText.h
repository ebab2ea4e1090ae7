#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

class Job;

// The texts of a job's page on screen that follow from the record: its titles, the vehicle line and the gain of a
// power figure.
namespace JobPageText {

// The vehicle's display name, "Intervention" without vehicle.
QString navigationTitle(const Job& job);
// The vehicle's display name in capitals, "VÉHICULE" without vehicle.
QString largeName(const Job& job);
// The plate in capitals, the engine, the ECU and the job's date, the empty ones left out, joined by " · "; empty
// without vehicle.
QString vehicleLine(const Job& job);

// "+40 ch  (+27 %)": the gain of tuned over stock with the unit, then the percent of the stock rounded half away
// from zero; a loss carries its own minus signs. None when a figure is missing or the stock is below 1.
std::optional<QString> gain(std::optional<qint64> stock, std::optional<qint64> tuned, const QString& unit);

// The local date and time a picker chose; a time inside the spring-forward gap, which does not exist, moves to
// the first minute after the gap, so that the stored date is always valid.
QDateTime pickedDate(const QDate& date, const QTime& time);

// A figure as a plain whole number, "—" when missing.
QString figure(std::optional<qint64> value);

} // namespace JobPageText

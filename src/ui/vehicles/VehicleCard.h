#pragma once

#include "shell/AppEnvironment.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Vehicle;

// One vehicle with what is attached to it: identity, plate, technical line, identifiers, stock power, mileage and
// the count of its jobs, with the commands the embedding screen gives it. It decides nothing itself.
class VehicleCard : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        std::function<void()> onNewJob;
    };

    VehicleCard(const AppEnvironment& environment, std::shared_ptr<Vehicle> vehicle, Actions actions,
        QWidget* parent = nullptr);

    // Engine, year, fuel and gearbox, the empty ones left out, joined by " · ".
    static QString technicalLine(const Vehicle& vehicle);
    // "150 ch / 320 Nm", either part alone, or empty.
    static QString stockPower(const Vehicle& vehicle);
    // The mileage grouped as the locale groups digits, then " km"; empty without a mileage.
    static QString mileageText(const std::optional<qint64>& mileage, const QLocale& locale = QLocale::system());
    // "INTERVENTIONS (n)".
    static QString jobsHeading(const Vehicle& vehicle);

    const std::shared_ptr<Vehicle>& vehicle() const { return m_vehicle; }

private:
    std::shared_ptr<Vehicle> m_vehicle;
    Actions m_actions;
};

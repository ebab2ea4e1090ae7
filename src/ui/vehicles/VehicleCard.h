#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "platform/LocaleFormat.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Job;
class Vehicle;

class InfoRow;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One vehicle with what is attached to it: identity, plate, technical line, identifiers, stock power, mileage, the
// vehicle's own file zones, the banner of a known stock read, the comparison bar, the album, the power-curve export
// and its jobs, newest first. It decides nothing itself: its commands call the actions the embedding screen gives,
// and a command without its action is left out.
class VehicleCard : public QWidget {
    Q_OBJECT

public:
    using Actions = VehicleCardActions;

    VehicleCard(const AppServices& environment, const ScreenWiring& wiring, std::shared_ptr<Vehicle> vehicle,
        Actions actions, QWidget* parent = nullptr);

    // A card made for another screen to embed, refreshed through the view's refresh while the card lives.
    static VehicleCardView embed(const AppServices& environment, const ScreenWiring& wiring,
        std::shared_ptr<Vehicle> vehicle, Actions actions, QWidget* parent);

    // Engine, year, fuel and gearbox, the empty ones left out, joined by " · ".
    static QString technicalLine(const Vehicle& vehicle);
    // "150 ch / 320 Nm", either part alone, or empty.
    static QString stockPower(const Vehicle& vehicle);
    // The mileage grouped as the locale groups digits, the program's Belgian French unless told, then " km"; empty
    // without a mileage. The C locale, which groups nothing, gives way to Belgian French: "98 500 km", never
    // "98500 km".
    static QString mileageText(
        const std::optional<qint64>& mileage, const QLocale& locale = LocaleFormat::belgianFrench);
    // "INTERVENTIONS (n)".
    static QString jobsHeading(const Vehicle& vehicle);
    // The newest job, by date, whose figures make a power curve; none when no job does.
    static std::shared_ptr<Job> curveJob(const Vehicle& vehicle);
    // The help text of the power-curve button for that job.
    static QString curveHelp(const Job& job);
    // Writes the job's power-curve sheet where the user picks and opens it; a failure shows in the window's alert,
    // a cancelled panel or a job that no longer makes a curve does nothing.
    static QCoro::Task<void> exportCurve(std::shared_ptr<Job> job, AppServices environment);

    const std::shared_ptr<Vehicle>& vehicle() const { return m_vehicle; }
    QPushButton* curveButton() const { return m_curveButton; }

    // Shows the vehicle and its jobs as they are now, in place: the embedded file zones, banner, comparison and
    // album follow the library themselves and are left as they are.
    void refresh();

private:
    AppServices m_environment;
    ScreenWiring m_wiring;
    std::shared_ptr<Vehicle> m_vehicle;
    Actions m_actions;
    QLabel* m_name = nullptr;
    QHBoxLayout* m_firstLine = nullptr;
    QPointer<QLabel> m_plate; // only with a plate
    QLabel* m_technical = nullptr;
    InfoRow* m_vin = nullptr;
    InfoRow* m_ecu = nullptr;
    InfoRow* m_tcu = nullptr;
    InfoRow* m_stockPower = nullptr;
    InfoRow* m_mileage = nullptr;
    QLabel* m_jobsHeading = nullptr;
    QHBoxLayout* m_jobsLine = nullptr;
    QPointer<QPushButton> m_curveButton; // only while a job makes a curve and the panels are there
    std::weak_ptr<Job> m_curveJob;
    QVBoxLayout* m_jobRows = nullptr;
    QList<QWidget*> m_rows;
    QList<const Job*> m_shownJobs;
};

#pragma once

#include <QString>

#include <functional>
#include <memory>

class BillingDocument;
class Job;
class QWidget;
class Vehicle;

// What the job screens take from services assembled apart: the vehicle picker, the billing document sheet, the
// e-mails and quick messages. Each one left empty hides its control; none is ever faked. The file views and the
// window's alert come with the environment.
struct JobSheetServices {
    using PickVehicle = std::function<void(const std::shared_ptr<Vehicle>& vehicle)>;
    using JobAction = std::function<void(QWidget* sheet, const std::shared_ptr<Job>& job)>;

    // Presents the vehicle picker over the screen; once it has closed on a choice, calls onPick with that vehicle.
    // Without it the job list has no "+" button.
    std::function<void(QWidget* screen, PickVehicle onPick)> pickVehicle;
    // Presents the document sheet of a billing draft just made from the job. Without it there is no "Facturer" menu.
    std::function<void(QWidget* sheet, const std::shared_ptr<BillingDocument>& document)> openDocument;
    // Makes the end-of-job report e-mail (job sheet and power curve as PDF) and presents the composer; a draft that
    // cannot be made shows nothing. Without it the "Client" menu has no report entry.
    JobAction sendReport;
    // The same with the power-curve PDF alone. Without it the curve card has no "Envoyer au client" button.
    JobAction sendPowerCurve;
    // The short text for the client of a kind ("ready", "confirm" or "reminder"), signed with the seller of the
    // library's billing settings. Without it the "Client" menu has no WhatsApp, SMS or copy entries.
    std::function<QString(const Job& job, const QString& kind)> quickMessage;
};

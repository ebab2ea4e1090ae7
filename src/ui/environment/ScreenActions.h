#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class BillingDocument;
class Job;
class Vehicle;

// The actions that services assembled apart (the accountant's export, the agenda's subscription, the client link,
// the document editor, the vehicle picker, the e-mails and quick messages of a job) bring to the screens. Each is empty
// until its service is assembled; a screen shows the button or menu item of an action only when the action is given, so
// no control ever does nothing.
struct ScreenActions {
    // The screen is the parent of whatever the action opens.
    using ScreenAction = std::function<void(QWidget* screen)>;

    ScreenAction accountantExport; // the period's documents for the accountant
    ScreenAction agendaSubscription; // the agenda's subscription address
    // The client link and the forms received through it; onAccepted hears the uuid of a client made from a form.
    std::function<void(QWidget* screen, std::function<void(const QString& clientUuid)> onAccepted)> intakeSheet;

    // The editor of one billing document, made for a host that shows it (the billing list's detail pane, the
    // document sheet). onOpen asks the host to show another document instead (the invoice of a quote, the credit
    // note of an invoice); onDeleted tells it, before the draft leaves the store, that the draft is being deleted.
    // Until it is given, the hosts leave their editor's place empty.
    // The editor is made inside the host's place for it (the last argument), where its many widgets are styled once:
    // a widget tree moved into a styled window is styled again, widget by widget.
    using DocumentEditor = std::function<QWidget*(const std::shared_ptr<BillingDocument>& document,
        std::function<void(const std::shared_ptr<BillingDocument>&)> onOpen, std::function<void()> onDeleted,
        QWidget* place)>;
    DocumentEditor documentEditor;

    using PickVehicle = std::function<void(const std::shared_ptr<Vehicle>& vehicle)>;
    using JobAction = std::function<void(QWidget* page, const std::shared_ptr<Job>& job)>;
    // Presents the vehicle picker over the screen; once it has closed on a choice, calls onPick with that vehicle.
    // Without it the job list has no "+" button.
    std::function<void(QWidget* screen, PickVehicle onPick)> pickVehicle;
    // Presents the document sheet of a billing draft just made from a job. Without it the job page has no
    // "Facturer" menu.
    std::function<void(QWidget* page, const std::shared_ptr<BillingDocument>& document)> openDocument;
    // Makes the end-of-job report e-mail (job sheet and power curve as PDF) and presents the composer; a draft that
    // cannot be made shows nothing. Without it the job page's "Client" menu has no report entry.
    JobAction sendJobReport;
    // The same with the power-curve PDF alone. Without it the curve card has no "Envoyer au client" button.
    JobAction sendPowerCurve;
    // The short text for the client of a kind ("ready", "confirm" or "reminder"), signed with the seller of the
    // library's billing settings. Without it the job page's "Client" menu has no WhatsApp, SMS or copy entries.
    std::function<QString(const Job& job, const QString& kind)> quickMessage;
};

#pragma once

#include "kit/PageStack.h"

#include "model/FileKind.h"
#include "model/FileOwner.h"

#include <QWidget>

#include <functional>
#include <memory>

class Client;
class Job;
class Vehicle;

class QDialog;

// What a vehicle card's commands call in the screen that embeds it; a command without its action is left out.
struct VehicleCardActions {
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::function<void()> onNewJob;
    // A job row clicked: the embedding screen shows its page.
    std::function<void(const std::shared_ptr<Job>& job)> onOpenJob = {};
};

// An embedded vehicle card: its widget, and what shows it anew once its vehicle or jobs have changed.
struct VehicleCardView {
    QWidget* widget = nullptr;
    std::function<void()> refresh;
};

// The views of other sections that the client record, the vehicle card and the dashboard embed or open. Each is
// empty until the window assembles it; a screen leaves the place of an empty one out and hides what would open it,
// so no control ever does nothing.
struct EmbeddedViews {
    // A job's page (its widget, title, record and bar actions) made in place, the stack's page parent, and pushed on
    // a screen's stack; the page calls onDelete once the user has confirmed the job's deletion there, and the screen
    // then goes back and deletes the job.
    std::function<PageStack::Page(const std::shared_ptr<Job>& job, std::function<void()> onDelete, QWidget* place)>
        jobPage;
    // One vehicle's card with its files, album and jobs, its commands calling the embedding screen's actions.
    std::function<VehicleCardView(const std::shared_ptr<Vehicle>& vehicle, VehicleCardActions actions, QWidget* parent)>
        vehicleCard;
    // The vehicle's editor sheet, opened by the screen (its parent), bound live to the vehicle.
    std::function<QDialog*(const std::shared_ptr<Vehicle>& vehicle, QWidget* parent)> vehicleEditor;
    // The zone of one kind of the owner's stored files.
    std::function<QWidget*(const FileOwner& owner, FileKind kind)> fileZone;
    // The banner of a stock read already met on another job or vehicle.
    std::function<QWidget*(const FileOwner& owner)> knownFileBanner;
    // The one-line byte comparison of the owner's stock read and tuned file.
    std::function<QWidget*(const FileOwner& owner)> compareBar;
    // The vehicle's photo album.
    std::function<QWidget*(const std::shared_ptr<Vehicle>& vehicle)> photoAlbum;
    // The client's billing documents, under the vehicles of the client record.
    std::function<QWidget*(const std::shared_ptr<Client>& client)> clientDocuments;
};

#pragma once

#include "environment/AppServices.h"
#include "photos/PhotoViewer.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class PhotoAlbumModel;
class PhotoGrid;
class PhotoThumbnails;
class Vehicle;

class QAbstractButton;
class QLabel;

// A vehicle's photo album, made with only the vehicle: the header with the count and "Ajouter des photos", the
// line of the last add's error, and the grid of thumbnails (or the dashed empty state). Image files dropped on it
// or picked become photos of the vehicle, one after another as each is stored; a click on a tile, or Return, Enter or
// Space on the one the arrows chose, opens the viewer at that photo. It works in the vehicle's own store.
class PhotoAlbumSection : public QWidget {
    Q_OBJECT

public:
    PhotoAlbumSection(const AppServices& environment, std::shared_ptr<Vehicle> vehicle, QWidget* parent = nullptr);
    ~PhotoAlbumSection() override;

    const std::shared_ptr<Vehicle>& vehicle() const { return m_vehicle; }
    // The error line; empty when none is shown.
    QString errorMessage() const { return m_errorMessage; }
    bool isTargeted() const { return m_targeted; }
    PhotoViewer* viewer() const { return m_viewer; }
    PhotoGrid* grid() const { return m_grid; }
    PhotoThumbnails* thumbnails() const { return m_thumbnails; }

    // Adds the files, after any add still running; ends when these are stored.
    QCoro::Task<void> add(QStringList paths);
    // The open panel, images only; a cancelled panel changes nothing.
    QCoro::Task<void> pick();
    // Opens the viewer at a position of the album.
    void view(int index);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTargeted(bool targeted);
    void setErrorMessage(const QString& message);
    void refresh();

    AppServices m_environment;
    std::shared_ptr<Vehicle> m_vehicle;
    PhotoAlbumModel* m_model;
    PhotoThumbnails* m_thumbnails;
    QLabel* m_heading;
    QLabel* m_error;
    QAbstractButton* m_empty;
    PhotoGrid* m_grid;
    QPointer<PhotoViewer> m_viewer;
    QString m_errorMessage;
    bool m_targeted = false;
    // Adds run one after another: a second drop waits for the first.
    QList<QStringList> m_waiting;
    bool m_adding = false;
    int m_addsDone = 0;
};

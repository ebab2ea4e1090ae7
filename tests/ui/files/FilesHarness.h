#pragma once

#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "TempLibrary.h"

#include "environment/AppServices.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Sha256.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

// A library of its own with one client, vehicle and job, the panels and desktop answered by the test, and a window
// in which the file views are placed.
struct FilesHarness {
    TempLibrary library;
    FakePanels panels;
    FakeWorkspace workspace;
    std::shared_ptr<Client> client = std::make_shared<Client>();
    std::shared_ptr<Vehicle> vehicle = std::make_shared<Vehicle>();
    std::shared_ptr<Job> job = std::make_shared<Job>();
    QWidget window;

    explicit FilesHarness(const LibraryID& id = LibraryID::local()) : library(id)
    {
        client->setLastName(QStringLiteral("Peeters"));
        vehicle->setBrand(QStringLiteral("Volkswagen"));
        vehicle->setModel(QStringLiteral("Golf"));
        library.context().insert(client);
        client->appendVehicle(vehicle);
        vehicle->appendJob(job);
        window.resize(900, 700);
    }

    ModelContext* context() { return &library.context(); }

    AppServices environment()
    {
        AppServices environment;
        environment.panels = &panels;
        environment.workspace = &workspace;
        return environment;
    }

    // A stored file of the library, hung on the owner, added at that minute of a fixed day.
    std::shared_ptr<TuneFile> store(
        const FileOwner& owner, FileKind kind, const QString& name, const QByteArray& content, int minute)
    {
        auto added = FileStore::add(library.source(name, content), kind, owner, library.files());
        if (!added)
            return nullptr;
        (*added)->setAddedAt(QDateTime(QDate(2026, 4, 1), QTime(10, 0)).addSecs(60 * minute));
        return *added;
    }

    // A file of this library stored at the path that another library's file has, with bytes of its own, so that a
    // screen reading the wrong library's "Files" shows the other bytes.
    std::shared_ptr<TuneFile> storeAs(
        const FileOwner& owner, const TuneFile& elsewhere, const QByteArray& content, int minute)
    {
        const QString path = QDir(library.files()).filePath(elsewhere.storedPath());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return nullptr;
        const FileStore::StoredFile stored{
            elsewhere.uuid(), elsewhere.originalName(), elsewhere.storedPath(), content.size(), Sha256::hex(content)};
        auto file = FileStore::attach(stored, elsewhere.kind(), owner);
        file->setAddedAt(QDateTime(QDate(2026, 4, 1), QTime(10, 0)).addSecs(60 * minute));
        return file;
    }
};

// Drags that carry these addresses over a widget, as the desktop sends them.
namespace Drop {

inline QMimeData* urls(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& path : paths)
        list << (path.contains(QStringLiteral("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(list);
    return data;
}

// Whether the widget takes the drag when it enters.
inline bool enter(QWidget* target, const QMimeData* data)
{
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

inline void leave(QWidget* target)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(target, &event);
}

// Whether the widget handled the drop, which comes after the drag entered, as from the desktop.
inline bool drop(QWidget* target, const QMimeData* data)
{
    enter(target, data);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace Drop

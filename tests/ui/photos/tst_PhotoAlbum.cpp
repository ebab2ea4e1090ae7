/*
 * Tests the photo album of a vehicle from import to deletion: the section that takes picked or
 * dropped files, the grid that paints thumbnails, and the full-size viewer. Tests of the widgets
 * build a library in temporary storage with fake panels and a fake workspace, drive the real
 * widgets by clicks, keys and drag events, then read the result back from the model, the disk and
 * the fakes. One test runs two synchronised sides against a fake server instead. Imports, decodes
 * and downloads end through the event loop, so their results are polled or awaited, while a fixed
 * wait stands before checks that something did not happen. Thumbnails share one cache across the
 * process, which is emptied between tests.
 */
#include "../../core/sync/SyncFixture.h"
#include "Await.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "PhotoFixtures.h"
#include "TempLibrary.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "library/FileStore.h"
#include "library/PhotoImport.h"
#include "model/FileOwner.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "photos/PhotoAlbumModel.h"
#include "photos/PhotoAlbumSection.h"
#include "photos/PhotoGrid.h"
#include "photos/PhotoSelection.h"
#include "photos/PhotoThumbnails.h"
#include "photos/PhotoTile.h"
#include "photos/PhotoViewer.h"
#include "platform/Format.h"
#include "platform/Sha256.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A library with one vehicle, and the services an album takes.
struct Album {
    // Declared first and so destroyed last: the vehicle, the fakes and the services all go before
    // the library they were used with.
    TempLibrary library;
    std::shared_ptr<Vehicle> vehicle = std::make_shared<Vehicle>();
    FakePanels panels;
    FakeWorkspace workspace;
    AppServices environment;

    // The services keep the addresses of this object's own fakes, so an album must stay where it
    // was built and outlive the widgets given its environment. Tests declare it before the section
    // or the viewer for that reason.
    Album()
    {
        library.context().insert(vehicle);
        vehicle->setBrand(QStringLiteral("Audi"));
        vehicle->setModel(QStringLiteral("A4"));
        environment.panels = &panels;
        environment.workspace = &workspace;
    }

    // Writes a generated picture among the library's source files and returns its path. The bytes
    // are JPEG whatever the name says, so "c.png" holds a JPEG too.
    QString image(const QString& name, int width = 400, int height = 300, quint32 seed = 1) const
    {
        return library.source(name, PhotoFixtures::encoded(PhotoFixtures::picture(width, height, seed), "jpeg"));
    }

    // Stored photos, oldest first.
    QList<std::shared_ptr<TuneFile>> addPhotos(int count)
    {
        // The seed differs for each photo. The added time is pushed by i seconds, so photos stored
        // within the same instant still sort in a known order: p0 keeps its time, p2 gets two
        // seconds more. A failed store gives back an empty list, even if earlier photos went in.
        for (int i = 0; i < count; ++i) {
            auto added = FileStore::add(image(QStringLiteral("p%1.jpg").arg(i), 400, 300, quint32(i)), FileKind::photo,
                FileOwner(vehicle), library.files());
            if (!added)
                return {};
            (*added)->setAddedAt((*added)->addedAt().addSecs(i));
        }
        return photos();
    }

    // Asks the owner anew at each call, so a test sees imports and deletions made since. A list
    // kept from before still holds its photos through shared pointers, even after one is deleted.
    QList<std::shared_ptr<TuneFile>> photos() const { return FileOwner(vehicle).files(FileKind::photo); }
};

// Gives a marker text for a missing label, so that the comparison fails with a readable message
// rather than on a null pointer.
QString labelText(const QWidget& widget, const QString& name)
{
    const auto* label = widget.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

} // namespace

class tst_PhotoAlbum : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; if the fonts do not load, the failure here keeps the others from
    // running.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Runs after each test and each data row. The cache is static, so a thumbnail left in it could
    // make a later check of readiness pass without any decode.
    void cleanup() { PhotoThumbnails::clearCache(); }

    void emptyAlbumPicks()
    {
        Album album;
        PhotoAlbumSection section(album.environment, album.vehicle);
        section.show();
        QCOMPARE(labelText(section, QStringLiteral("photoCount")), QStringLiteral("PHOTOS (0)"));
        auto* empty = section.findChild<QAbstractButton*>(QStringLiteral("emptyAlbum"));
        QVERIFY(empty && empty->isVisible());
        QVERIFY(!section.grid()->isVisible());

        // The answer must be in place before the click, because the click is what opens the panel.
        album.panels.answerOpen({album.image(QStringLiteral("front.jpg"))});
        empty->click();
        // The import ends after the click returns, hence the polling. The label is polled on its
        // own below, since it may follow the model a little later.
        QTRY_COMPARE(album.photos().size(), 1);
        QCOMPARE(album.panels.openRequests().size(), 1);
        const Panels::OpenRequest& asked = album.panels.openRequests().first();
        QCOMPARE(asked.confirmLabel, QStringLiteral("Ajouter"));
        QVERIFY(asked.allowsMultiple && !asked.chooseFolders);
        QCOMPARE(asked.fileTypes, QList<Panels::FileType>{Panels::FileType::images});
        QTRY_COMPARE(labelText(section, QStringLiteral("photoCount")), QStringLiteral("PHOTOS (1)"));
        QVERIFY(!empty->isVisible());
        QVERIFY(section.grid()->isVisible());

        // A cancelled panel changes nothing.
        section.findChild<QAbstractButton*>(QStringLiteral("addPhotos"))->click();
        // Leaves time for an unwanted import to show up; a polled comparison would pass at once,
        // as the count is already 1.
        QTest::qWait(20);
        QCOMPARE(album.photos().size(), 1);
    }

    // Three mixes of files: with no picture at all the general message shows; a picture in an
    // unsupported format is named, and the PDF beside it is not; one usable picture is enough to
    // clear the message, and the PDF is left out in silence.
    void messages()
    {
        Album album;
        PhotoAlbumSection section(album.environment, album.vehicle);
        const QString pdf = album.library.source(QStringLiteral("facture.pdf"), QByteArray("%PDF-1.4"));
        const QString text = album.library.source(QStringLiteral("notes.txt"), QByteArray("notes"));

        Await::done(section.add({pdf, text}));
        QCOMPARE(section.errorMessage(), PhotoImport::noImageMessage);
        QCOMPARE(album.photos().size(), 0);

        const QString heic = album.library.source(QStringLiteral("IMG_9.heic"), QByteArray("ftypheic"));
        Await::done(section.add({heic, pdf}));
        QCOMPARE(section.errorMessage(),
            QStringLiteral("Format non pris en charge : IMG_9.heic. Enregistrez ces photos en JPEG ou PNG."));

        Await::done(section.add({pdf, album.image(QStringLiteral("side.jpg"))}));
        QCOMPARE(section.errorMessage(), QString());
        QCOMPARE(album.photos().size(), 1);
        // The section is never shown here, so isVisible() would be false in any case.
        // isVisibleTo() tells whether the label would appear if the section did.
        QVERIFY(!section.findChild<QLabel*>(QStringLiteral("photoError"))->isVisibleTo(&section));
    }

    // A second drop waits for the first, and photos keep the order of the drops.
    void dropsOneAfterAnother()
    {
        Album album;
        PhotoAlbumSection section(album.environment, album.vehicle);
        section.show();
        QMimeData data;
        // The first picture has 6,000,000 pixels against 120,000 for the others, so imports run
        // side by side would be likely to end out of order.
        data.setUrls({QUrl::fromLocalFile(album.image(QStringLiteral("a.jpg"), 3000, 2000)),
            QUrl::fromLocalFile(album.image(QStringLiteral("b.jpg")))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&section, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(section.isTargeted());
        // The margins are the visible sign of the target state: 6 on each side while a drag
        // hovers, none once it leaves.
        QCOMPARE(section.layout()->contentsMargins(), QMargins(6, 6, 6, 6));
        QDragLeaveEvent leave;
        QApplication::sendEvent(&section, &leave);
        QVERIFY(!section.isTargeted());
        QCOMPARE(section.layout()->contentsMargins(), QMargins());

        // Qt delivers a drop to the widget that accepted the last enter.
        QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&section, &again);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&section, &drop);
        QVERIFY(!section.isTargeted());
        // Added right after the drop, without waiting for it. Since this import queues behind the
        // drop, waiting for it alone is enough for all three photos to be stored.
        Await::done(section.add({album.image(QStringLiteral("c.png"))}));
        QStringList names;
        for (const auto& photo : album.photos())
            names << photo->originalName();
        QCOMPARE(names, (QStringList{"a.jpg", "b.jpg", "c.png"}));
    }

    // The placeholder follows from whether the file is there: a present file without a thumbnail
    // cannot be previewed, an absent one is still to be downloaded.
    void tilePlaceholders()
    {
        Album album;
        const QList<std::shared_ptr<TuneFile>> photos = album.addPhotos(2);
        PhotoThumbnails thumbnails([](const QString&) { return false; });
        QCOMPARE(PhotoTile::placeholder(thumbnails.hasFile(*photos.at(0))),
            (PhotoTile::Placeholder{QStringLiteral("photo"), QStringLiteral("Aperçu impossible")}));
        // Takes the file away but keeps the photo's record, the state of a photo synchronised
        // before its file.
        FileStore::removeStoredFile(*photos.at(1), album.library.files());
        QCOMPARE(PhotoTile::placeholder(thumbnails.hasFile(*photos.at(1))),
            (PhotoTile::Placeholder{QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Téléchargement…")}));
        PhotoAlbumModel model(album.vehicle);
        QCOMPARE(model.data(model.index(0), Qt::ToolTipRole).toString(),
            QStringLiteral("p0.jpg · ") + Format::date(photos.at(0)->addedAt(), false));
    }

    // A tile whose file is missing looks for it once, not at each paint; told that the file arrived, it asks again
    // and shows the thumbnail.
    void missingFileLookedForOnce()
    {
        Album album;
        const std::shared_ptr<TuneFile> photo = album.addPhotos(1).first();
        const QString path = *FileStore::locate(*photo);
        const QString away = album.library.sources() + QStringLiteral("/away.jpg");
        // Moved away before the section exists, so that the first look made by a tile finds
        // nothing.
        QVERIFY(QFile::rename(path, away));

        PhotoAlbumSection section(album.environment, album.vehicle);
        section.resize(700, 400);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        PhotoThumbnails* thumbnails = section.thumbnails();
        // repaint() paints before it returns, so the tile has already looked for its file when the
        // next line asks.
        section.grid()->viewport()->repaint();
        QVERIFY(!thumbnails->hasFile(*photo));

        // The file comes back without a word: painting again does not find it, so nothing is decoded.
        QVERIFY(QFile::rename(away, path));
        // Five paints over some 200 ms give a wrongly started decode time to finish and be seen by
        // the checks below.
        for (int i = 0; i < 5; ++i) {
            section.grid()->viewport()->repaint();
            QTest::qWait(40);
        }
        QVERIFY(!thumbnails->hasFile(*photo));
        QVERIFY(!PhotoThumbnails::isReady(*photo));

        // This notice is what drops the remembered absence; the file itself has been back in place
        // since the second rename.
        thumbnails->fileArrived(photo->uuid());
        QTRY_VERIFY(PhotoThumbnails::isReady(*photo));
        QVERIFY(thumbnails->hasFile(*photo));
    }

    // A photo pulled before its file shows the download notice; the synchronisation's download tells the tile,
    // which then shows the thumbnail.
    void tileToldByTheDownload()
    {
        AccountFixture fixture;
        qint64 account = 0;
        const QString token = fixture.signedInAccount(&account);
        const QByteArray jpeg = PhotoFixtures::encoded(PhotoFixtures::picture(400, 300, 7), "jpeg");
        QString photoUuid;
        QString vehicleUuid;
        {
            // The first side lives only in this block. It uploads the photo and is gone before the
            // second side starts, so the uuids are all that carries over.
            SyncSide first(fixture, account, token);
            const auto vehicle = first.vehicle(first.client(QStringLiteral("Dupont")), QStringLiteral("Audi"));
            const auto photo = first.file(FileOwner(vehicle), QStringLiteral("avant.jpg"), jpeg);
            photo->setKindRaw(QStringLiteral("photo"));
            photoUuid = photo->uuid();
            vehicleUuid = vehicle->uuid();
            QVERIFY(first.context->save());
            first.sync();
            QCOMPARE(first.status(), SyncEngine::Status::idle());
            QVERIFY(fixture.server.account(account)->files.contains(photoUuid));
        }

        SyncSide second(fixture, account, token);
        // Holding the file's request freezes the second side between two steps: the photo's record
        // has been pulled, its bytes have not. The fault must be in place before the sync starts.
        fixture.server.inject("GET", QStringLiteral("/api/app/files/") + photoUuid, FakeServer::Fault::hold());
        second.engine->sync();
        // One held request means that the engine has reached the download, so the vehicle and the
        // photo can be looked up.
        QTRY_COMPARE(fixture.server.heldCount(), 1);
        const auto vehicle = second.find<Vehicle>(vehicleUuid);
        const auto photo = second.find<TuneFile>(photoUuid);
        QVERIFY(vehicle && photo);

        AppServices environment;
        // The engine is the only service given, and the test never calls fileArrived() itself: the
        // news of the download has to come to the tile through this engine.
        environment.sync = second.engine.get();
        PhotoAlbumSection section(environment, vehicle);
        section.resize(700, 400);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        section.grid()->viewport()->repaint();
        QVERIFY(!section.thumbnails()->hasFile(*photo));

        fixture.server.releaseHeld();
        // Checked in the order things happen: the file lands on disk, the tile is told and decodes
        // it, then the engine goes idle.
        QTRY_VERIFY(QFile::exists(*FileStore::locate(*photo)));
        QTRY_VERIFY(PhotoThumbnails::isReady(*photo));
        QTRY_COMPARE(second.status(), SyncEngine::Status::idle());
    }

    // Only the tiles inside the page's viewport decode; the others wait until they are scrolled into view.
    void thumbnailsOfTilesInView()
    {
        Album album;
        const QList<std::shared_ptr<TuneFile>> photos = album.addPhotos(24);
        QScrollArea page;
        page.setWidgetResizable(true);
        // Needs no delete: the page owns its content, and the layout makes the section a child of
        // that content.
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* section = new PhotoAlbumSection(album.environment, album.vehicle);
        layout->addWidget(section);
        page.setWidget(content);
        page.resize(500, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        PhotoGrid* grid = section->grid();
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QCOMPARE(first.size(), PhotoTile::size);
        // The first tile starts exactly at the grid's corner, with no margin inside the grid.
        QCOMPARE(grid->viewport()->mapTo(section, first.topLeft()), grid->mapTo(section, QPoint(0, 0)));
        // QRect::right() is the last pixel inside, hence the extra 1. With a tile from 0 to 99 and
        // the next one starting at 108, the gap is 108 - 99 - 1 = 8.
        QCOMPARE(second.left() - first.right() - 1, 8);
        // The grid is as tall as its rows, so the page scrolls and not the grid. What is in view
        // therefore depends on the page's viewport, as the grid's own covers every tile.
        QVERIFY(grid->height() > page.viewport()->height());
        const QRect last = grid->visualRect(grid->model()->index(23, 0));
        // The last row ends on the grid's last pixel, height - 1 counting from 0, so no tile is
        // cut and no empty band is left below.
        QCOMPARE(grid->viewport()->mapTo(grid, last.bottomLeft()).y(), grid->height() - 1);

        PhotoThumbnails* thumbnails = section->thumbnails();
        QTRY_VERIFY(!thumbnails->image(*photos.first()).isNull());
        QCOMPARE(thumbnails->image(*photos.first()).size(), PhotoTile::size); // filled and cropped, ready to copy
        // The first thumbnail is ready by now; the extra time would let a decode of the last tile
        // show itself.
        QTest::qWait(50);
        QVERIFY(thumbnails->image(*photos.last()).isNull());
        QVERIFY(!grid->isShowing(23));

        page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
        QTRY_VERIFY(grid->isShowing(23));
        QTRY_VERIFY(!thumbnails->image(*photos.last()).isNull());
    }

    // A decode that ends after its album is gone lands nowhere.
    void albumClosedWhileDecoding()
    {
        Album album;
        album.addPhotos(6);
        {
            // The block destroys the section just after its first exposure, when decodes may still
            // be running.
            PhotoAlbumSection section(album.environment, album.vehicle);
            section.resize(700, 400);
            section.show();
            QVERIFY(QTest::qWaitForWindowExposed(&section));
        }
        // Runs the event loop while late decodes end. A result delivered to the destroyed section
        // would make the test fail here by crashing.
        QTest::qWait(100);
        QCOMPARE(album.photos().size(), 6);
    }

    // Steps wrap at both ends: from 2, one step on in an album of 3 gives 3, which becomes 0; from
    // 0, one step back gives -1, which becomes 2. With a single photo each step lands on it again.
    void stepping_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("last to first") << 2 << 1 << 3 << 0;
        QTest::newRow("first to last") << 0 << -1 << 3 << 2;
        QTest::newRow("middle") << 1 << 1 << 3 << 2;
        QTest::newRow("one photo") << 0 << 1 << 1 << 0;
    }

    void stepping()
    {
        QFETCH(int, index);
        QFETCH(int, step);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(PhotoSelection::stepped(index, step, count), expected);
    }

    void viewerArrows()
    {
        Album album;
        const QList<std::shared_ptr<TuneFile>> photos = album.addPhotos(3);
        PhotoViewer viewer(album.environment, album.vehicle, 2);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // The caption counts from 1 while index() counts from 0, so index 2 of three photos reads
        // "3 / 3".
        QCOMPARE(viewer.caption(),
            QStringLiteral("3 / 3  ·  p2.jpg  ·  ajoutée le ") + Format::date(photos.at(2)->addedAt(), false));
        QTRY_VERIFY(!viewer.image().isNull());
        QTest::keyClick(&viewer, Qt::Key_Right);
        QCOMPARE(viewer.index(), 0);
        QTest::keyClick(&viewer, Qt::Key_Left);
        QCOMPARE(viewer.index(), 2);
        viewer.findChild<QAbstractButton*>(QStringLiteral("previousPhoto"))->click();
        QCOMPARE(viewer.index(), 1);

        // Stepping faster than the decodes: only the shown photo's image lands.
        QSignalSpy images(&viewer, &PhotoViewer::imageChanged);
        // From index 1 the two keys pass through 2 and wrap to 0. The spy is created after the
        // earlier steps, so it counts only what these two cause.
        QTest::keyClick(&viewer, Qt::Key_Right);
        QTest::keyClick(&viewer, Qt::Key_Right);
        QTRY_COMPARE(images.size(), 1);
        // The polling stops at the first signal; the wait and the second comparison catch a late
        // one from the photo that was skipped.
        QTest::qWait(100);
        QCOMPARE(images.size(), 1);
        QCOMPARE(viewer.index(), 0);

        FakeWorkspace& desktop = album.workspace;
        viewer.findChild<QAbstractButton*>(QStringLiteral("revealPhoto"))->click();
        QCOMPARE(desktop.revealed, QStringList{*FileStore::locate(*photos.at(0))});
        QCOMPARE(viewer.findChild<QAbstractButton*>(QStringLiteral("revealPhoto"))->toolTip(),
            QStringLiteral("Afficher dans le gestionnaire de fichiers"));

        QTest::keyClick(&viewer, Qt::Key_Escape);
        QVERIFY(!viewer.isVisible());
    }

    // Two libraries open side by side, a photo of each at the same stored path: each viewer shows and reveals the
    // copy of its own library, and misses it when only the other library has one.
    void eachViewerOpensItsOwnLibrarysPhoto()
    {
        Album first;
        Album second;
        const auto photo = first.addPhotos(1).first();
        // The stored path is relative to a library's files folder, so the same path names a
        // different file in each library.
        const QString secondPath = QDir(second.library.files()).filePath(photo->storedPath());
        // 200 by 150 against 400 by 300: the size of the shown image tells which library it was
        // read from.
        const QByteArray secondBytes = PhotoFixtures::encoded(PhotoFixtures::picture(200, 150, 9), "jpeg");
        QVERIFY(QDir().mkpath(QFileInfo(secondPath).absolutePath()));
        QFile out(secondPath);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(secondBytes) == secondBytes.size());
        out.close();
        // The record takes the first photo's uuid, name and stored path, but the size and hash of
        // the second bytes, so it agrees with the file just written.
        FileStore::attach(
            {photo->uuid(), photo->originalName(), photo->storedPath(), secondBytes.size(), Sha256::hex(secondBytes)},
            FileKind::photo, FileOwner(second.vehicle));

        for (auto [album, size] : {std::pair{&first, QSize(400, 300)}, std::pair{&second, QSize(200, 150)}}) {
            PhotoViewer viewer(album->environment, album->vehicle, 0);
            viewer.show();
            QTRY_VERIFY(!viewer.image().isNull());
            QCOMPARE(viewer.image().size(), size);
            // Each album has its own fake workspace, so the list must hold exactly one path, the
            // one inside that album's library.
            viewer.findChild<QAbstractButton*>(QStringLiteral("revealPhoto"))->click();
            QCOMPARE(
                album->workspace.revealed, QStringList{QDir(album->library.files()).filePath(photo->storedPath())});
        }

        QVERIFY(QFile::remove(secondPath));
        // These viewers are never shown: the notice is already known when the constructor returns.
        QCOMPARE(PhotoViewer(second.environment, second.vehicle, 0).notice(),
            QStringLiteral("Photo pas encore téléchargée (synchronisation en cours)."));
        QCOMPARE(PhotoViewer(first.environment, first.vehicle, 0).notice(), QString());
    }

    // Each of the viewer's buttons is reached with Tab and pressed with Space.
    void viewerButtonsReachedByTab()
    {
        Album album;
        album.addPhotos(3);
        PhotoViewer viewer(album.environment, album.vehicle, 0);
        viewer.show();
        // Waits for an active window and not just an exposed one, because keyboard focus needs
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QStringList reached;
        // Twelve steps are more than the five buttons looked for, so the round gets past any other
        // control that takes focus. The names are collected in no required order.
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &viewer, Qt::Key_Tab);
            if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
                reached << button->objectName();
        }
        for (const char* name : {"previousPhoto", "nextPhoto", "revealPhoto", "exportPhoto", "deletePhoto"})
            QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
        // Moves on until the focus is on the wanted button, with the same limit of twelve so that
        // a missing button ends in a failed comparison and not in an endless loop.
        for (int step = 0; step < 12 && QApplication::focusWidget()->objectName() != u"nextPhoto"; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("nextPhoto"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(viewer.index(), 1);
    }

    // The viewer opens with the keyboard on the first control along its bar, never on the window itself.
    void viewerOpensOnAControl_data()
    {
        // The first control depends on what the bar shows. The arrows are hidden for a single
        // photo, which leaves the reveal button first; without any photo the focus goes to the
        // close button.
        QTest::addColumn<int>("photos");
        QTest::addColumn<QString>("focused");
        QTest::newRow("an album") << 3 << QStringLiteral("previousPhoto");
        QTest::newRow("one photo") << 1 << QStringLiteral("revealPhoto");
        QTest::newRow("no photo") << 0 << QStringLiteral("closeViewer");
    }

    void viewerOpensOnAControl()
    {
        QFETCH(int, photos);
        QFETCH(QString, focused);
        Album album;
        if (photos > 0)
            album.addPhotos(photos);
        PhotoViewer viewer(album.environment, album.vehicle, 0);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        // The focus may settle a little after the window becomes active, hence the polling. It
        // must also belong to this viewer, not to another window.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &viewer);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    void viewerWithOnePhoto()
    {
        Album album;
        album.addPhotos(1);
        PhotoViewer viewer(album.environment, album.vehicle, 0);
        viewer.show();
        // The arrows still exist and are only hidden, which is why findChild() can be used here
        // without a null check.
        QVERIFY(!viewer.findChild<QAbstractButton*>(QStringLiteral("previousPhoto"))->isVisible());
        QVERIFY(!viewer.findChild<QAbstractButton*>(QStringLiteral("nextPhoto"))->isVisible());
        QTest::keyClick(&viewer, Qt::Key_Right);
        QCOMPARE(viewer.index(), 0);
        QVERIFY(viewer.caption().startsWith(QStringLiteral("1 / 1  ·  p0.jpg")));
        QCOMPARE(viewer.notice(), QString());
    }

    // A viewer with nothing to decode knows its image at once, and still tells the code that made it.
    void viewerWithoutPhotoAnnouncesItsImage()
    {
        Album album;
        PhotoViewer viewer(album.environment, album.vehicle, 0);
        // The spy can connect only once the constructor has returned, so a signal sent from inside
        // it would be missed. The announcement has to come later, from the event loop, even though
        // the image stays null.
        QSignalSpy images(&viewer, &PhotoViewer::imageChanged);
        QVERIFY(viewer.image().isNull());
        QTRY_COMPARE(images.size(), 1);
    }

    void viewerOfMissingFile()
    {
        Album album;
        const QList<std::shared_ptr<TuneFile>> photos = album.addPhotos(2);
        FileStore::removeStoredFile(*photos.at(0), album.library.files());
        PhotoViewer viewer(album.environment, album.vehicle, 0);
        viewer.show();
        QCOMPARE(viewer.notice(), QStringLiteral("Photo pas encore téléchargée (synchronisation en cours)."));
        // A photo without its file can still be stepped past or deleted, so the bar keeps its
        // buttons.
        for (const char* name : {"nextPhoto", "revealPhoto", "exportPhoto", "deletePhoto"})
            QVERIFY2(viewer.findChild<QAbstractButton*>(QString::fromLatin1(name))->isVisible(), name);
    }

    // After a deletion the index stays, so the next photo slides into place: deleting p1 at index
    // 1 shows p2 at index 1. Only when the last one goes does it step back: index 2 of three
    // becomes 1, which is p1.
    void deletion_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("indexAfter"); // -1: the viewer closed
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("last of three") << 3 << 2 << 1 << QStringLiteral("p1.jpg");
        QTest::newRow("first of three") << 3 << 0 << 0 << QStringLiteral("p1.jpg");
        QTest::newRow("middle of three") << 3 << 1 << 1 << QStringLiteral("p2.jpg");
        QTest::newRow("the only one") << 1 << 0 << -1 << QString();
    }

    void deletion()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(int, indexAfter);
        QFETCH(QString, nameAfter);
        Album album;
        const QList<std::shared_ptr<TuneFile>> photos = album.addPhotos(count);
        // Taken before the deletion, while the file can still be located. The folder is expected
        // to vanish along with the photo's file.
        const QString folder = QFileInfo(*FileStore::locate(*photos.at(shown))).absolutePath();
        PhotoViewer viewer(album.environment, album.vehicle, shown);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));

        viewer.findChild<QAbstractButton*>(QStringLiteral("deletePhoto"))->click();
        // The click returns with the question still open, so the confirmation does not block and
        // can be driven from here.
        QMessageBox* confirmation = viewer.confirmation();
        QVERIFY(confirmation);
        QCOMPARE(confirmation->text(), QStringLiteral("Supprimer cette photo ?"));
        QCOMPARE(confirmation->informativeText(),
            QStringLiteral("Elle sera retirée de l’album du véhicule sur tous vos appareils."));
        // Cancel is the default, so a stray Enter does not delete the photo.
        QCOMPARE(confirmation->defaultButton()->text(), QStringLiteral("Annuler"));
        confirmation->findChild<QAbstractButton*>(QStringLiteral("confirmPhotoDeletion"))->click();

        // No polling here: the record, the file and the viewer must all be up to date when the
        // click on the confirm button returns.
        QCOMPARE(album.photos().size(), count - 1);
        QVERIFY(photos.at(shown)->isDeleted());
        QVERIFY(!QFileInfo::exists(folder));
        if (indexAfter < 0) {
            QVERIFY(!viewer.isVisible());
            // A closed viewer has no photo left, so the checks on the index, name and caption
            // below do not apply.
            return;
        }
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.index(), indexAfter);
        QCOMPARE(viewer.photo()->originalName(), nameAfter);
        // The total has already dropped by one: deleting the last of three gives a caption
        // starting with "2 / 2".
        QVERIFY(viewer.caption().startsWith(
            QString::number(indexAfter + 1) + QStringLiteral(" / ") + QString::number(count - 1)));
    }

    void exportFailureShown()
    {
        Album album;
        album.addPhotos(1);
        PhotoViewer viewer(album.environment, album.vehicle, 0);
        viewer.show();
        const QString target = QDir(album.library.path()).filePath(QStringLiteral("exported/copy.jpg"));
        // Neither of these folders exists, so the copy cannot be written and the export has to
        // report an error. The target above is kept for the second try.
        album.panels.answerSave(QDir(album.library.path()).filePath(QStringLiteral("missing/folder/copy.jpg")));
        Await::done(viewer.exportShown());
        QVERIFY(viewer.alert());
        QCOMPARE(viewer.alert()->windowTitle(), QStringLiteral("Erreur fichier"));
        QVERIFY(!viewer.alert()->text().isEmpty());
        viewer.alert()->close();

        // The target's folder is made first, since the failure above came from a missing one.
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        album.panels.answerSave(target);
        Await::done(viewer.exportShown());
        QVERIFY(QFileInfo::exists(target));
        // Two panels have been asked for by now, so last() is the successful one. It suggests the
        // photo's original name.
        QCOMPARE(album.panels.saveRequests().last().suggestedName, QStringLiteral("p0.jpg"));
    }
};

// Supplies main() with the application object that widgets need and runs the private slots. The
// moc file is included after it because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_MAIN(tst_PhotoAlbum)
#include "tst_PhotoAlbum.moc"

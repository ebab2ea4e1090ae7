// Photo import and album scrolling, measured in a Release build on the offscreen platform:
//   - import of 50 photo-like 12-megapixel JPEGs (ten of them turned by their EXIF orientation) through
//     PhotoImport::add until their records exist, against a plain loop of QImageReader::read() over the same files;
//     goal: ratio <= 2; and the memory the import adds; goal: <= 256 MB;
//   - the album of a vehicle with 500 stored 2560 × 1920 photos in a scroll area, scrolled from top to bottom a
//     viewport at a time, each time until every tile in view shows its thumbnail, against decoding the 500 files at
//     320 pixels with QImageReader in a plain loop; goal: ratio <= 1.5; the longest gap between turns of a 5 ms timer
//     during that scroll, against the median 320-pixel decode; goal: ratio <= 2; and the memory the album adds after
//     two full scrolls; goal: <= 128 MB.
//
// Usage: bench_Photos [folder]   (the library and the photos are kept in the folder when one is given)

#include "BenchSupport.h"
#include "PhotoFixtures.h"

#include "kit/Fonts.h"
#include "library/FileStore.h"
#include "library/PhotoImport.h"
#include "model/FileOwner.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "photos/PhotoAlbumSection.h"
#include "photos/PhotoGrid.h"
#include "photos/PhotoThumbnails.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

#include <QCoroTask>

using BenchSupport::print;

namespace {

qint64 residentKilobytes()
{
    return BenchSupport::statusKilobytes("VmRSS:");
}

// Writes the files that are not there yet, several at once.
void makeFiles(const QStringList& paths, const std::function<QByteArray(int)>& content)
{
    QList<int> missing;
    for (int i = 0; i < paths.size(); ++i) {
        if (!QFileInfo::exists(paths.at(i)))
            missing << i;
    }
    QtConcurrent::blockingMap(missing, [&](int i) { PhotoFixtures::write(paths.at(i), content(i)); });
}

// Runs the event loop until the condition holds, checking it at every turn.
void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The longest gap between turns of a 5 ms timer, and the peak resident memory, while it runs.
struct Watch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 peakKilobytes = 0;

    Watch()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
            peakKilobytes = std::max(peakKilobytes, residentKilobytes());
        });
    }
    void start()
    {
        clock.start();
        last = 0;
        longest = 0;
        peakKilobytes = residentKilobytes();
        timer.start();
    }
    void stop() { timer.stop(); }
};

QCoro::Task<void> importAll(QStringList paths, std::shared_ptr<Vehicle> vehicle, QString temporaryFolder, bool* done)
{
    co_await PhotoImport::add(paths, vehicle, temporaryFolder);
    *done = true;
}

QString ratioLine(const QString& name, const QString& details, double value, double goal)
{
    return name + QStringLiteral(": ") + details + QStringLiteral("; ratio ") + QString::number(value, 'f', 2)
        + QStringLiteral(" (goal <= ") + QString::number(goal) + QLatin1Char(')');
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::load();
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temporary.path();
    const QString sources = QDir(folder).filePath(QStringLiteral("sources"));
    const QString albumSources = QDir(folder).filePath(QStringLiteral("album-sources"));
    QDir().mkpath(sources);
    QDir().mkpath(albumSources);

    QStringList photos;
    for (int i = 0; i < 50; ++i)
        photos << QDir(sources).filePath(
            QStringLiteral("photo-%1%2.jpg").arg(i, 2, 10, QLatin1Char('0')).arg(i < 10 ? "-o6" : ""));
    makeFiles(photos, [](int i) {
        const QByteArray jpeg
            = PhotoFixtures::encoded(PhotoFixtures::picture(4000, 3000, quint32(1000 + i), true), "jpeg", 90);
        return i < 10 ? PhotoFixtures::withOrientation(jpeg, 6) : jpeg;
    });
    QStringList stored;
    for (int i = 0; i < 500; ++i)
        stored << QDir(albumSources).filePath(QStringLiteral("album-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    makeFiles(stored, [](int i) {
        return PhotoFixtures::encoded(PhotoFixtures::picture(2560, 1920, quint32(5000 + i), true), "jpeg", 85);
    });

    // A fresh library each run; the sources are kept.
    const QString root = QDir(folder).filePath(QStringLiteral("library"));
    QDir(root).removeRecursively();
    const QString library = FileStore::libraryFolder(root, LibraryID::local());
    QDir().mkpath(library);
    auto context = BenchSupport::openOrDie(library);

    // ---- Import
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : std::as_const(photos)) {
        QImageReader reader(path);
        if (reader.read().isNull())
            print(QStringLiteral("Lecture impossible : ") + path);
    }
    const qint64 plainReads = timer.nsecsElapsed();

    auto importer = std::make_shared<Vehicle>();
    context->insert(importer);
    Watch watch;
    const qint64 before = residentKilobytes();
    watch.start();
    timer.restart();
    bool imported = false;
    auto importing = importAll(photos, importer, temporary.path(), &imported);
    runUntil([&] { return imported && FileOwner(importer).files(FileKind::photo).size() == photos.size(); });
    const qint64 importTime = timer.nsecsElapsed();
    watch.stop();
    print(ratioLine(QStringLiteral("photo import"),
        QStringLiteral("%1 photos in %2 ms, plain reads %3 ms")
            .arg(photos.size())
            .arg(BenchSupport::milliseconds(importTime), 0, 'f', 0)
            .arg(BenchSupport::milliseconds(plainReads), 0, 'f', 0),
        double(importTime) / double(plainReads), 2));
    print(QStringLiteral("memory added by the import: %1 MB (goal <= 256 MB)")
              .arg((watch.peakKilobytes - before) / 1024));

    // ---- Album
    auto owner = std::make_shared<Vehicle>();
    context->insert(owner);
    for (const QString& path : std::as_const(stored)) {
        if (auto added = FileStore::add(path, FileKind::photo, FileOwner(owner), FileStore::filesFolder(*context));
            !added) {
            print(QStringLiteral("Copie impossible : ") + added.error().message());
            return 1;
        }
    }
    (void)context->save();
    const QList<std::shared_ptr<TuneFile>> album = FileOwner(owner).files(FileKind::photo);

    QList<qint64> decodes;
    timer.restart();
    for (const std::shared_ptr<TuneFile>& photo : album) {
        QElapsedTimer one;
        one.start();
        QImageReader reader(*FileStore::locate(*photo));
        reader.setScaledSize(QSize(320, 240));
        if (reader.read().isNull())
            print(QStringLiteral("Lecture impossible"));
        decodes << one.nsecsElapsed();
    }
    const qint64 plainDecodes = timer.nsecsElapsed();
    const qint64 medianDecode = BenchSupport::median(decodes);

    const qint64 beforeAlbum = residentKilobytes();
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    AppServices environment;
    auto* section = new PhotoAlbumSection(environment, owner);
    layout->addWidget(section);
    page.setWidget(content);
    page.resize(1000, 700);
    page.show();
    QCoreApplication::processEvents();

    PhotoGrid* grid = section->grid();
    const auto viewShown = [&] {
        for (int row = 0; row < album.size(); ++row) {
            if (grid->isShowing(row) && !PhotoThumbnails::isReady(*album.at(row)))
                return false;
        }
        return true;
    };
    const auto scrollThrough = [&] {
        QScrollBar* bar = page.verticalScrollBar();
        bar->setValue(0);
        for (;;) {
            runUntil(viewShown);
            if (bar->value() >= bar->maximum())
                break;
            bar->setValue(bar->value() + page.viewport()->height());
        }
    };
    watch.start();
    timer.restart();
    scrollThrough();
    const qint64 scrollTime = timer.nsecsElapsed();
    watch.stop();
    print(ratioLine(QStringLiteral("album scroll"),
        QStringLiteral("%1 photos in %2 ms, plain decodes at 320 pixels %3 ms")
            .arg(album.size())
            .arg(BenchSupport::milliseconds(scrollTime), 0, 'f', 0)
            .arg(BenchSupport::milliseconds(plainDecodes), 0, 'f', 0),
        double(scrollTime) / double(plainDecodes), 1.5));
    print(ratioLine(QStringLiteral("GUI stall during album scroll"),
        QStringLiteral("longest gap %1 ms, median decode %2 ms")
            .arg(BenchSupport::milliseconds(watch.longest), 0, 'f', 1)
            .arg(BenchSupport::milliseconds(medianDecode), 0, 'f', 1),
        double(watch.longest) / double(medianDecode), 2));
    scrollThrough();
    print(QStringLiteral("memory added by the album: %1 MB (goal <= 128 MB)")
              .arg((residentKilobytes() - beforeAlbum) / 1024));
    return 0;
}

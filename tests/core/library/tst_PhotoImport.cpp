/*
 * Checks the import of photos into a vehicle's files, from the conversion of one picture up to the
 * whole asynchronous import. prepare() either returns the path of an upright, size-limited JPEG in
 * a temporary "photo-" folder, or nothing when the source is to be stored unchanged. add() builds
 * on this for a list of paths, and its outcome separates the files that failed from those in an
 * unsupported format. The tests use generated pictures and count folders on both sides, so that a
 * leftover in the library or in the temporary folder is noticed.
 */
#include "Await.h"
#include "PhotoFixtures.h"
#include "TempLibrary.h"
#include "library/FileStore.h"
#include "library/PhotoImport.h"
#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Without an orientation the picture carries no added tag at all, which is a different case from a
// tag with the value 1.
QByteArray jpeg(int width, int height, std::optional<quint16> orientation = std::nullopt)
{
    const QByteArray plain = PhotoFixtures::encoded(PhotoFixtures::picture(width, height, 7), "jpeg");
    return orientation ? PhotoFixtures::withOrientation(plain, *orientation) : plain;
}

// The size is the one a viewer would show, after the orientation has been applied. A failed read
// gives a null image, whose size is 0 × 0.
QSize decodedSize(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().size();
}

// The names of the "photo-" folders left in a folder.
QStringList photoFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("photo-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Each stored photo has a folder of its own, so the number of folders tells how many copies the
// library holds. A missing "Files" folder gives an empty list.
QStringList storedFolders(const TempLibrary& library)
{
    return QDir(FileStore::filesFolder(library.context())).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class tst_PhotoImport : public QObject {
    Q_OBJECT

private slots:
    void prepare_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("storedName"); // empty: stored unchanged
        QTest::addColumn<QSize>("storedSize");

        QTest::newRow("upright JPEG at the limit")
            << QStringLiteral("IMG_1.jpg") << jpeg(2560, 1920) << QString() << QSize(2560, 1920);
        // The width goes from 2561 to 2560, and the height to 1920 × 2560 / 2561 = 1919.25, stored
        // as 1919. The suffix becomes "jpg" as well.
        QTest::newRow("JPEG one pixel too wide")
            << QStringLiteral("IMG_2.jpeg") << jpeg(2561, 1920) << QStringLiteral("IMG_2.jpg") << QSize(2560, 1919);
        // Small enough to keep, but orientation 6 means a quarter turn, so the pixels are
        // rewritten upright and 800 × 600 becomes 600 × 800.
        QTest::newRow("small JPEG turned by its orientation")
            << QStringLiteral("turned.JPG") << jpeg(800, 600, 6) << QStringLiteral("turned.jpg") << QSize(600, 800);
        QTest::newRow("orientation 1 is upright")
            << QStringLiteral("one.jpg") << jpeg(800, 600, 1) << QString() << QSize(800, 600);
        QTest::newRow("PNG always converted")
            << QStringLiteral("Capture.png") << PhotoFixtures::encoded(PhotoFixtures::picture(300, 200, 3), "png")
            << QStringLiteral("Capture.jpg") << QSize(300, 200);
        // Only the last suffix is replaced; the dot inside the name stays.
        QTest::newRow("WebP converted") << QStringLiteral("web.photo.webp")
                                        << PhotoFixtures::encoded(PhotoFixtures::picture(640, 480, 4), "webp")
                                        << QStringLiteral("web.photo.jpg") << QSize(640, 480);
        // The content decides, not the name: this file is converted although its name would not
        // change.
        QTest::newRow("PNG content behind a JPEG name")
            << QStringLiteral("fake.jpg") << PhotoFixtures::encoded(PhotoFixtures::picture(50, 40, 5), "png")
            << QStringLiteral("fake.jpg") << QSize(50, 40);
        // What cannot be decoded is not refused, just kept unchanged. The size is not looked at in
        // such rows, since the test returns before reading it.
        QTest::newRow("unreadable JPEG stored as it is")
            << QStringLiteral("broken.jpg") << QByteArray("not an image at all") << QString() << QSize();
    }

    void prepare()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, storedName);
        QFETCH(QSize, storedSize);
        QTemporaryDir sources;
        QTemporaryDir temporary;
        const QString path = QDir(sources.path()).filePath(name);
        QVERIFY(PhotoFixtures::write(path, content));

        const std::optional<QString> converted = PhotoImport::prepare(path, temporary.path());
        // No result means that the source itself is to be stored. In that case no temporary folder
        // may be left, because the caller gets no path by which to find and remove it.
        if (storedName.isEmpty()) {
            QCOMPARE(converted, std::nullopt);
            QCOMPARE(photoFolders(temporary.path()), QStringList());
            return;
        }
        QVERIFY(converted);
        QCOMPARE(QFileInfo(*converted).fileName(), storedName);
        QVERIFY(QFileInfo(*converted).absolutePath().startsWith(temporary.path() + QStringLiteral("/photo-")));
        QImageReader reader(*converted);
        // A JPEG name proves nothing about the content, as the "fake.jpg" row shows, so the format
        // is read from the file. The transformation must be none because the pixels are already
        // upright; a remaining orientation tag would turn them a second time.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
        QCOMPARE(decodedSize(*converted), storedSize);
    }

    // Decoding 50 megapixels in full passes Qt's allocation limit; the scaled decode does not need to.
    void largePhotoDecodedScaled()
    {
        QTemporaryDir sources;
        QTemporaryDir temporary;
        const QString path = QDir(sources.path()).filePath(QStringLiteral("big.jpg"));
        QVERIFY(PhotoFixtures::write(
            path, PhotoFixtures::encoded(PhotoFixtures::picture(8192, 6144, 9, false, QImage::Format_RGB888), "jpeg")));
        // Checks the premise of the test: if the full decode succeeded here, the rest would say
        // nothing about decoding at a reduced size.
        QVERIFY(QImageReader(path).read().isNull());

        const std::optional<QString> converted = PhotoImport::prepare(path, temporary.path());
        QVERIFY(converted);
        // 8192 / 2560 = 3.2 and 6144 / 3.2 = 1920. For the thumbnail the factor is 25.6, which
        // gives 320 × 240.
        QCOMPARE(decodedSize(*converted), QSize(2560, 1920));
        QCOMPARE(PhotoImport::thumbnail(path, 320).size(), QSize(320, 240));
    }

    void thumbnail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("expected");
        // The longer side is brought to the asked size: 4032 / 320 = 12.6 and 3024 / 12.6 = 240.
        QTest::newRow("4032 × 3024 at 320") << jpeg(4032, 3024) << 320 << QSize(320, 240);
        // The limit applies to the upright picture: 600 × 800 divided by 2.5 is 240 × 320.
        QTest::newRow("turned upright") << jpeg(800, 600, 6) << 320 << QSize(240, 320);
        QTest::newRow("never enlarged") << jpeg(200, 100) << 320 << QSize(200, 100);
        // A null QImage has the size 0 × 0, unlike a default QSize, which is -1 × -1.
        QTest::newRow("not an image") << QByteArray("text") << 320 << QSize(0, 0);
    }

    void thumbnail()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, size);
        QFETCH(QSize, expected);
        QTemporaryDir sources;
        const QString path = QDir(sources.path()).filePath(QStringLiteral("photo.jpg"));
        QVERIFY(PhotoFixtures::write(path, content));
        QCOMPARE(PhotoImport::thumbnail(path, size).size(), expected);
        QVERIFY(PhotoImport::thumbnail(path + QStringLiteral(".missing"), size).isNull());
    }

    // Both answers come from the name alone, as no such files exist here. A name that is an image
    // but not readable, like "a.HEIC", is what an import reports as unsupported; one that is no
    // image is skipped without a word.
    void types_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("readable");
        QTest::newRow("jpg") << QStringLiteral("a.jpg") << true << true;
        QTest::newRow("upper-case JPEG") << QStringLiteral("a.JPEG") << true << true;
        QTest::newRow("png") << QStringLiteral("a.png") << true << true;
        QTest::newRow("webp") << QStringLiteral("a.webp") << true << true;
        QTest::newRow("tiff") << QStringLiteral("a.tif") << true << true;
        QTest::newRow("heic") << QStringLiteral("a.HEIC") << true << false;
        QTest::newRow("heif") << QStringLiteral("a.heif") << true << false;
        QTest::newRow("pdf") << QStringLiteral("a.pdf") << false << false;
        QTest::newRow("text") << QStringLiteral("notes.txt") << false << false;
        QTest::newRow("engine dump") << QStringLiteral("ecu.bin") << false << false;
        QTest::newRow("no extension") << QStringLiteral("photo") << false << false;
    }

    void types()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        QFETCH(bool, readable);
        QCOMPARE(PhotoImport::isImage(name), image);
        QCOMPARE(PhotoImport::isReadable(name), readable);
    }

    void messages()
    {
        QCOMPARE(PhotoImport::outcomeMessage({}), QString());
        QCOMPARE(PhotoImport::outcomeMessage({{QStringLiteral("b.jpg"), QStringLiteral("c.png")}, {}}),
            QStringLiteral("Impossible d’ajouter : b.jpg, c.png"));
        // The failed names are the first list of the outcome and the unsupported ones the second,
        // but the message puts the unsupported first. A list that is empty adds no line.
        QCOMPARE(PhotoImport::outcomeMessage(
                     {{QStringLiteral("b.jpg")}, {QStringLiteral("a.heic"), QStringLiteral("d.HEIF")}}),
            QStringLiteral("Format non pris en charge : a.heic, d.HEIF. Enregistrez ces photos en JPEG ou PNG.\n"
                           "Impossible d’ajouter : b.jpg"));
    }

    // Images are stored in the order given, the others skipped, the unsupported and the failed named; nothing is
    // left in the temporary folder.
    void add()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        auto vehicle = std::make_shared<Vehicle>();
        library.context().insert(vehicle);
        QTemporaryDir temporary;
        const QByteArray upright = jpeg(640, 480);
        const QString first = library.source(QStringLiteral("first.jpg"), upright);
        const QString heic = library.source(QStringLiteral("IMG_1.HEIC"), QByteArray("ftypheic"));
        const QString text = library.source(QStringLiteral("notes.txt"), QByteArray("notes"));
        // A folder with an image's name cannot be copied.
        const QString folder = QDir(library.sources()).filePath(QStringLiteral("second.jpg"));
        // The name passes as an image, so the path is not skipped like the text file but tried,
        // and then reported as failed by its file name only.
        QVERIFY(QDir().mkpath(folder));
        // Both of these are converted to "same.jpg". They must not overwrite each other, neither
        // in the temporary folder nor in the library.
        const QString same1 = library.source(
            QStringLiteral("same.png"), PhotoFixtures::encoded(PhotoFixtures::picture(40, 30, 1), "png"));
        const QString same2 = library.source(
            QStringLiteral("same.bmp"), PhotoFixtures::encoded(PhotoFixtures::picture(40, 30, 2), "bmp"));

        const PhotoImport::Outcome outcome
            = Await::result(PhotoImport::add({first, heic, text, folder, same1, same2}, vehicle, temporary.path()));

        QCOMPARE(outcome.failed, QStringList{QStringLiteral("second.jpg")});
        QCOMPARE(outcome.unsupported, QStringList{QStringLiteral("IMG_1.HEIC")});
        const QList<std::shared_ptr<TuneFile>> photos = FileOwner(vehicle).files(FileKind::photo);
        // Names are kept as a list, to check order and duplicates, and stored paths as a set:
        // three distinct paths show that the two "same.jpg" files have separate copies.
        QStringList names;
        QSet<QString> paths;
        for (const auto& photo : photos) {
            names << photo->originalName();
            paths.insert(photo->storedPath());
            QCOMPARE(photo->kind(), FileKind::photo);
        }
        QCOMPARE(
            names, (QStringList{QStringLiteral("first.jpg"), QStringLiteral("same.jpg"), QStringLiteral("same.jpg")}));
        QCOMPARE(paths.size(), 3);
        const std::optional<QString> stored = FileStore::locate(*photos.first());
        QVERIFY(stored);
        QFile copy(*stored);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // A small upright JPEG is stored byte for byte, without being encoded again.
        QCOMPARE(copy.readAll(), upright);
        QCOMPARE(storedFolders(library).size(), 3);
        QCOMPARE(photoFolders(temporary.path()), QStringList());
    }

    // The photos go to the library the vehicle is in, even when another library was opened since.
    void addStoresInTheVehiclesLibrary()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        auto vehicle = std::make_shared<Vehicle>();
        library.context().insert(vehicle);
        const QString photo = library.source(QStringLiteral("first.jpg"), jpeg(640, 480));
        // Opened after the vehicle was inserted in the first library, so code that used the most
        // recently opened library would store the photo here.
        TempLibrary other;
        QVERIFY(other.isValid());
        QTemporaryDir temporary;

        const PhotoImport::Outcome outcome = Await::result(PhotoImport::add({photo}, vehicle, temporary.path()));

        QCOMPARE(outcome, PhotoImport::Outcome{});
        QCOMPARE(FileOwner(vehicle).files(FileKind::photo).size(), 1);
        QCOMPARE(storedFolders(library).size(), 1);
        QCOMPARE(storedFolders(other), QStringList());
    }

    // The vehicle deleted while its photos are converted: no record is made and no copy stays in the library.
    void vehicleDeletedDuringImport()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        auto client = std::make_shared<Client>();
        auto vehicle = std::make_shared<Vehicle>();
        library.context().insert(client);
        // The vehicle enters the library through its client, which was inserted just before.
        client->appendVehicle(vehicle);
        QTemporaryDir temporary;
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << library.source(QStringLiteral("p%1.png").arg(i),
                PhotoFixtures::encoded(PhotoFixtures::picture(1200, 900, quint32(i)), "png"));

        // A QCoro task starts at once and runs up to its first suspension. It is not awaited yet,
        // so the vehicle is removed before this thread goes back to its event loop and the import
        // can resume.
        QCoro::Task<PhotoImport::Outcome> running = PhotoImport::add(paths, vehicle, temporary.path());
        library.context().remove(vehicle);
        const PhotoImport::Outcome outcome = Await::result(std::move(running));

        // A vanished vehicle counts neither as a failure nor as an unsupported format, so the
        // outcome is empty. The checks below make sure that records, library copies and temporary
        // folders are gone too.
        QCOMPARE(outcome, PhotoImport::Outcome{});
        QCOMPARE(library.context().fetchCount<TuneFile>(), 0);
        QCOMPARE(storedFolders(library), QStringList());
        QCOMPARE(photoFolders(temporary.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_PhotoImport)
#include "tst_PhotoImport.moc"

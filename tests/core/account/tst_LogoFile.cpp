/*
 * Feeds LogoFile with pictures written to disk and checks the PNG bytes or the French error
 * message that comes back. For accepted pictures the path runs from an image in memory through
 * write or writeTurnedJpeg to LogoFile::read, and pngHeader then inspects the raw result without
 * Qt's decoder. The weight limit and the hint are tested by direct calls, with no file involved.
 * Failure cases work in temporary folders, while accepted logos go to the test output.
 */
#include "TestPaths.h"

#include "account/LogoFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The header chunk of a PNG: its size, bit depth and colour type (6 is RGBA).
struct Header {
    QSize size;
    int bitDepth = 0;
    int colourType = 0;
};

// Works by fixed offsets: signature at 0, chunk type at 12, width at 16, height at 20, bit depth
// at 24, colour type at 25. The 33 bytes are the signature (8) plus the whole IHDR chunk (4 + 4 +
// 13 + 4). Checksums are not verified.
std::optional<Header> pngHeader(const QByteArray& bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 33 || !bytes.startsWith(signature) || bytes.mid(12, 4) != "IHDR")
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    return Header{QSize(int(qFromBigEndian<quint32>(data + 16)), int(qFromBigEndian<quint32>(data + 20))),
        int(data[24]), int(data[25])};
}

// A picture with a diagonal so that a wrong orientation or a squeeze shows when the result is looked at.
QImage picture(const QSize& size, const QColor& colour)
{
    // RGB32 has no alpha channel, so the RGBA that read() expects must come from LogoFile.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < std::min(size.width(), size.height()); ++x)
        image.setPixelColor(x, x, Qt::white);
    return image;
}

QString write(const QString& folder, const QString& name, const QImage& image)
{
    const QString path = QDir(folder).filePath(name);
    // QImage picks the format from the extension of the name. A failed save only logs a warning,
    // and the path is returned either way.
    if (!image.save(path))
        qWarning() << "could not write" << path;
    return path;
}

// A JPEG whose pixels lie on their side, with the Exif orientation tag (6: turn a quarter clockwise) that a camera
// writes for them.
QString writeTurnedJpeg(const QString& folder, const QString& name, const QImage& image)
{
    const QString path = write(folder, name, image);
    QFile file(path);
    // Without the tag the picture would stay 600 × 300, so the turned row would fail on its size.
    if (!file.open(QIODevice::ReadWrite))
        return path;
    QByteArray bytes = file.readAll();
    // The explicit length of 26 is needed because the data holds zero bytes, at which a plain C
    // string would end.
    const QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08"
                          "\x00\x01"
                          "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                          "\x00\x00\x00\x00",
        26);
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The length is stored high byte first and counts its own two bytes but not the marker: 6 + 26
    // + 2 = 34.
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    // Offset 2 is just behind the start-of-image marker, which must stay first in a JPEG.
    bytes.insert(2, segment);
    // Reading left the position at the end. The new content is 36 bytes longer than the old, so
    // writing from the start leaves no old tail.
    file.seek(0);
    file.write(bytes);
    return path;
}

} // namespace

class TestLogoFile : public QObject {
    Q_OBJECT

private slots:
    // The logo is reduced to fit 1024 points, never enlarged, and always encoded as 8-bit RGBA PNG. The results are
    // left in the test output for a person to look at.
    void read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QSize>("expected");
        // The longer side sets the scale: 1024 / 4000 = 0.256, and 1000 × 0.256 = 256.
        QTest::newRow("wide PNG reduced")
            << "wide.png" << picture({4000, 1000}, QColor(238, 90, 14)) << false << QSize(1024, 256);
        QTest::newRow("small JPEG kept") << "small.jpg" << picture({500, 200}, QColor(47, 128, 237)) << false
                                         << QSize(500, 200);
        // Both sides are below 1024, so the swap from 600 × 300 to 300 × 600 comes from the
        // orientation alone.
        QTest::newRow("turned JPEG set upright")
            << "turned.jpg" << picture({600, 300}, QColor(43, 182, 115)) << true << QSize(300, 600);
    }

    void read()
    {
        QFETCH(QString, name);
        QFETCH(QImage, image);
        QFETCH(bool, turned);
        QFETCH(QSize, expected);
        const QString folder = TestPaths::outputDir(QStringLiteral("branding"));
        const QString path = turned ? writeTurnedJpeg(folder, name, image) : write(folder, name, image);

        const Result<QByteArray, QString> logo = LogoFile::read(path);

        QVERIFY(logo);
        const std::optional<Header> header = pngHeader(*logo);
        // QVERIFY returns on failure, which keeps the dereferences below valid.
        QVERIFY(header);
        QCOMPARE(header->size, expected);
        QCOMPARE(header->bitDepth, 8);
        QCOMPARE(header->colourType, 6);
        // The suffix keeps the result apart from its source: wide.png gives wide-logo.png.
        QFile out(QDir(folder).filePath(QFileInfo(name).baseName() + QStringLiteral("-logo.png")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(*logo);
    }

    // Names refer to what unreadable() creates in its folder; missing.png is deliberately not
    // among them. All rows expect the same message.
    void unreadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.png";
        QTest::newRow("folder") << "folder";
        QTest::newRow("text named as a picture") << "notes.png";
        // At 4000 × 1 the scale of 0.256 leaves a height of 0.256, which rounds to 0.
        QTest::newRow("a side that rounds to nothing") << "thread.png";
        QTest::newRow("no path") << "";
    }

    void unreadable()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QFile notes(dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        // Closing flushes the text to disk before LogoFile reads it.
        notes.close();
        write(dir.path(), QStringLiteral("thread.png"), picture({4000, 1}, Qt::red));

        // An empty name must skip filePath, which would otherwise give the path of the folder
        // itself.
        const Result<QByteArray, QString> logo = LogoFile::read(name.isEmpty() ? QString() : dir.filePath(name));

        QVERIFY(!logo);
        QCOMPARE(logo.error(), QStringLiteral("Cette image ne peut pas être lue."));
    }

    // Noise does not compress: even reduced to 1024 × 1024 it weighs about 4 MB.
    void aPictureTooHeavyEvenReduced()
    {
        QTemporaryDir dir;
        QImage noise(2048, 2048, QImage::Format_ARGB32);
        auto* random = QRandomGenerator::global();
        for (int y = 0; y < noise.height(); ++y) {
            // An ARGB32 pixel is one 32-bit word, so each random number fills colour and alpha at
            // once.
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = random->generate();
        }
        const Result<QByteArray, QString> logo = LogoFile::read(write(dir.path(), QStringLiteral("noise.png"), noise));
        QVERIFY(!logo);
        QCOMPARE(logo.error(), QStringLiteral("Image trop lourde, même réduite (2 Mo maximum)."));
    }

    void weightLimit_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The limit is inclusive: 2 × 1024 × 1024 = 2,097,152 bytes pass, and one more is refused.
        QTest::newRow("exactly 2 MiB") << qsizetype(2'097'152) << "";
        QTest::newRow("one byte more") << qsizetype(2'097'153) << "Image trop lourde, même réduite (2 Mo maximum).";
        // A count of -1 stands for an absent PNG, which gives the unreadable message rather than
        // the weight one.
        QTest::newRow("no PNG") << qsizetype(-1) << "Cette image ne peut pas être lue.";
    }

    void weightLimit()
    {
        QFETCH(qsizetype, bytes);
        QFETCH(QString, message);
        // The filler is no real PNG, so checked must judge by presence and size, not content.
        const std::optional<QByteArray> png = bytes < 0 ? std::nullopt : std::optional(QByteArray(bytes, 'x'));

        const Result<QByteArray, QString> checked = LogoFile::checked(png);

        QCOMPARE(checked.ok(), message.isEmpty());
        if (checked)
            QCOMPARE(*checked, *png);
        else
            QCOMPARE(checked.error(), message);
    }

    void hint_data()
    {
        QTest::addColumn<QList<QByteArray>>("readable");
        QTest::addColumn<QString>("hint");
        const QList<QByteArray> debian{"bmp", "gif", "jpeg", "jpg", "png", "svg", "webp"};
        QTest::newRow("no HEIC reader") << debian
                                        << "PNG, JPEG… idéalement sur fond transparent. Glissez-déposez l'image ici.";
        // Both names are added together, so this row does not tell which of them brings HEIC into
        // the hint.
        QTest::newRow("with a HEIC reader") << debian + QList<QByteArray>{"heic", "heif"}
                                            << "PNG, JPEG, HEIC… idéalement sur fond transparent. Glissez-déposez "
                                               "l'image ici.";
    }

    // The hint offers HEIC only to a build that reads it.
    void hint()
    {
        QFETCH(QList<QByteArray>, readable);
        QFETCH(QString, hint);
        // The formats are passed in, so the result does not depend on the image plugins installed.
        QCOMPARE(LogoFile::hint(readable), hint);
    }
};

QTEST_GUILESS_MAIN(TestLogoFile)
#include "tst_LogoFile.moc"

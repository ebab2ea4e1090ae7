#include "WorkshopDay.h"

#include "Drive.h"
#include "Outside.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The job's two files: a stock read of 256 KiB and the tuned file written back, which differs in three zones.
const QString stockName = QStringLiteral("lecture-stock EDC17C50.bin");
const QString tunedName = QStringLiteral("stage1 EDC17C50.bin");
constexpr qsizetype readSize = 256 * 1024;

// Two photos of the vehicle: a JPEG small and upright enough to be kept as it is, and a PNG the album turns into a
// JPEG of the same name.
const QString counterPhoto = QStringLiteral("compteur.jpg");
const QString bayPhoto = QStringLiteral("baie-moteur.png");
const QString bayPhotoStored = QStringLiteral("baie-moteur.jpg");

const QString revealText = QStringLiteral("Afficher dans le gestionnaire de fichiers");

struct Zone {
    qint64 offset;
    QList<qint64> changed; // positions from the offset
};

// The zones the tuned file changes: a map of 16 bytes, a block of 100 bytes (more than the window shows of a zone)
// and two bytes close enough to make one zone.
QList<Zone> tunedZones()
{
    QList<qint64> block;
    for (qint64 at = 0; at < 100; ++at)
        block.append(at);
    QList<qint64> map;
    for (qint64 at = 0; at < 16; ++at)
        map.append(at);
    return {{0x1000, map}, {0x20000, block}, {0x3FF00, {0, 8}}};
}

QString desk(const QString& name)
{
    return QDir(Workshop::desk()).filePath(name);
}

// Bytes without long runs, as a control unit's read looks.
QByteArray stockBytes()
{
    QByteArray bytes(readSize, Qt::Uninitialized);
    quint32 state = 0x2545F491;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[at] = char(state & 0xFF);
    }
    return bytes;
}

QByteArray tunedBytes(QByteArray bytes)
{
    for (const Zone& zone : tunedZones()) {
        for (qint64 at : zone.changed)
            bytes[zone.offset + at] = char(~uchar(bytes[zone.offset + at]));
    }
    return bytes;
}

bool writePhoto(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 8));
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(40, 40, -40, -40));
    painter.end();
    return image.save(path);
}

QString pdfText(const QString& path)
{
    const Outside::Run read = Outside::run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return read.exitCode == 0 ? read.output.simplified() : QString();
}

} // namespace

void WorkshopDay::theJobsFilesAndSheet()
{
    const QByteArray stock = stockBytes();
    const QByteArray tuned = tunedBytes(stock);
    QVERIFY(Outside::write(desk(stockName), stock));
    QVERIFY(Outside::write(desk(tunedName), tuned));
    QVERIFY(writePhoto(desk(counterPhoto), {640, 480}, QColor(30, 60, 120)));
    QVERIFY(writePhoto(desk(bayPhoto), {800, 600}, QColor(120, 60, 30)));

    // The job, from the list of jobs.
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    QWidget* stockZone = Drive::find(QStringLiteral("Fichier d'origine"));
    QVERIFY2(stockZone, qPrintable(Drive::describe(m_computer.window())));

    // The stock read dropped from the desktop on its zone.
    QVERIFY(Drive::drop(stockZone, {desk(stockName)}));
    QVERIFY(Drive::find(stockName));
    QVERIFY(Drive::find(QStringLiteral("SHA-256 : ") + Outside::sha256(desk(stockName))));

    // The tuned file added through the zone's own button and the open panel.
    m_computer.panels.answerOpen({desk(tunedName)});
    QVERIFY(Drive::click(
        Drive::findNear<QAbstractButton>(QStringLiteral("Fichier tuned (modifié)"), QStringLiteral("Ajouter"))));
    QVERIFY(Drive::find(tunedName));
    QVERIFY(Drive::find(QStringLiteral("SHA-256 : ") + Outside::sha256(desk(tunedName))));
    QVERIFY(!m_computer.panels.openRequests().isEmpty());
    QCOMPARE(m_computer.panels.openRequests().last().confirmLabel, QStringLiteral("Ajouter"));
    QVERIFY(m_computer.panels.openRequests().last().allowsMultiple);
    // Each file went to its own zone, not to the other one.
    QVERIFY(Drive::findNear(QStringLiteral("Fichier d'origine"), stockName, nullptr, 1000));
    QVERIFY(Drive::findNear(QStringLiteral("Fichier tuned (modifié)"), tunedName, nullptr, 1000));
    QVERIFY(Drive::allNear(QStringLiteral("Fichier d'origine"), tunedName, "QWidget").isEmpty());

    // The comparison bar: same size, 118 bytes changed in three zones.
    const QString summary = Drive::textStartingWith(QStringLiteral("Même taille ("));
    QVERIFY2(summary.contains(QStringLiteral(") · 118 octets modifiés (")), qPrintable(summary));
    QVERIFY(Drive::find(stockName + QStringLiteral(" ↔ ") + tunedName));
    QVERIFY(Drive::click(QStringLiteral("Voir les 3 zones modifiées")));

    // The byte comparison window lists the three zones, and the address field jumps to one of them.
    QDialog* window = Drive::dialog();
    QVERIFY(window);
    QVERIFY(Drive::shows(window, QStringLiteral("Comparaison hexadécimale")));
    const QString counts = Drive::textStartingWith(QStringLiteral("3 zones · 118 octets modifiés sur "), window);
    QVERIFY2(!counts.isEmpty(), qPrintable(Drive::describe(window)));
    QVERIFY(Drive::find(stockName, window));
    QVERIFY(Drive::find(tunedName, window));
    const QString first = QStringLiteral("0x00001000 16 o · 16 modifiés");
    const QString second = QStringLiteral("0x00020000 100 o · 100 modifiés");
    const QString third = QStringLiteral("0x0003FF00 9 o · 2 modifiés");
    for (const QString& zone : {first, second, third})
        QVERIFY2(Drive::viewShowing(zone, window), qPrintable(zone));
    QVERIFY(Drive::type(QStringLiteral("Aller à l'adresse (hex)"), QStringLiteral("0x20010"), window));
    QTRY_VERIFY(!Drive::viewShowing(first, window, 0));
    QVERIFY(Drive::viewShowing(second, window, 0));
    QVERIFY(Drive::viewShowing(third, window, 0));
    QVERIFY(Drive::click(QStringLiteral("Fermer"), window));
    QTRY_VERIFY(!window->isVisible());

    // Two photos in the vehicle's album, from the open panel.
    QVERIFY(Drive::clickRow(QStringLiteral("Véhicules")));
    QVERIFY(Drive::clickRow(plate));
    QVERIFY2(Drive::find(QStringLiteral("PHOTOS (0)")), qPrintable(Drive::describe(m_computer.window())));
    m_computer.panels.answerOpen({desk(counterPhoto), desk(bayPhoto)});
    QVERIFY(Drive::click(QStringLiteral("Ajouter des photos")));
    QVERIFY(Drive::find(QStringLiteral("PHOTOS (2)")));
    QCOMPARE(m_computer.panels.openRequests().last().confirmLabel, QStringLiteral("Ajouter"));
    QVERIFY(Drive::viewShowing(counterPhoto));
    QVERIFY(Drive::viewShowing(bayPhotoStored));

    // The JPEG is kept as it came: the viewer shows it first and reveals a copy of the same bytes.
    QVERIFY(Drive::clickRow(counterPhoto));
    QDialog* viewer = Drive::dialog();
    QVERIFY(viewer);
    QVERIFY(!Drive::textStartingWith(
        QStringLiteral("1 / 2  ·  ") + counterPhoto + QStringLiteral("  ·  ajoutée le "), viewer)
                 .isEmpty());
    const qsizetype revealed = m_computer.workspace.revealed.size();
    QVERIFY(Drive::click(revealText, viewer));
    QTRY_COMPARE(m_computer.workspace.revealed.size(), revealed + 1);
    QCOMPARE(Outside::sha256(m_computer.workspace.revealed.last()), Outside::sha256(desk(counterPhoto)));
    QVERIFY(Drive::click(QStringLiteral("Fermer"), viewer));
    QTRY_VERIFY(!viewer->isVisible());

    // The job sheet as a PDF, through the save panel; the program opens it once written.
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    const QString sheet = desk(QStringLiteral("Fiche intervention.pdf"));
    m_computer.panels.answerSave(sheet);
    QVERIFY(Drive::click(QStringLiteral("Fiche PDF")));
    QTRY_VERIFY_WITH_TIMEOUT(m_computer.workspace.openedFiles.contains(sheet), Drive::patience);
    const Panels::SaveRequest asked = m_computer.panels.saveRequests().last();
    QVERIFY2(
        asked.suggestedName.startsWith(QStringLiteral("MERVALON ") + lastName + u' '), qPrintable(asked.suggestedName));
    QVERIFY(asked.suggestedName.endsWith(QStringLiteral(".pdf")));
    QCOMPARE(asked.fileTypes, QList<Panels::FileType>{Panels::FileType::pdf});

    // The sheet says whose car it is, which car, and what was done to it: the files are traced by the digests of
    // the files dropped.
    const QString text = pdfText(sheet);
    for (const QString& expected : {QStringLiteral("FICHE D'INTERVENTION"), firstName + u' ' + lastName, company,
             vehicleBrand + u' ' + vehicleModel, plate, QStringLiteral("Bosch EDC17C64"),
             QStringLiteral("AVANT ") + stockName, QStringLiteral("SHA-256 ") + Outside::sha256(desk(stockName)),
             QStringLiteral("APRÈS ") + tunedName, QStringLiteral("SHA-256 ") + Outside::sha256(desk(tunedName))})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
    const QString checker = Outside::validator(QStringLiteral("check-pdf.sh"));
    if (checker.isEmpty())
        QSKIP("the shared validators are not beside the project");
    const Outside::Run checked = Outside::run(checker, {QStringLiteral("--expect-pages"), QStringLiteral("1"), sheet});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
}

void NextMorning::theFilesAndPhotos()
{
    const QString stockDigest = Outside::sha256(desk(stockName));
    const QString tunedDigest = Outside::sha256(desk(tunedName));
    QVERIFY(!stockDigest.isEmpty());
    QVERIFY(!tunedDigest.isEmpty());

    // The job's two files, with the digests of the files the day dropped, and stored copies of the same bytes.
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(WorkshopDay::plate));
    QVERIFY(Drive::find(QStringLiteral("SHA-256 : ") + stockDigest));
    QVERIFY(Drive::find(QStringLiteral("SHA-256 : ") + tunedDigest));
    QVERIFY(Drive::findNear(QStringLiteral("Fichier d'origine"), stockName));
    QVERIFY(Drive::findNear(QStringLiteral("Fichier tuned (modifié)"), tunedName));
    for (const auto& [name, digest] : {std::pair{stockName, stockDigest}, std::pair{tunedName, tunedDigest}}) {
        const qsizetype before = m_computer.workspace.revealed.size();
        QVERIFY(Drive::click(Drive::findNear<QAbstractButton>(name, revealText)));
        QTRY_COMPARE(m_computer.workspace.revealed.size(), before + 1);
        QCOMPARE(Outside::sha256(m_computer.workspace.revealed.last()), digest);
    }
    QVERIFY(Drive::find(QStringLiteral("Voir les 3 zones modifiées")));

    // The album's two photos.
    QVERIFY(Drive::clickRow(QStringLiteral("Véhicules")));
    QVERIFY(Drive::clickRow(WorkshopDay::plate));
    QVERIFY(Drive::find(QStringLiteral("PHOTOS (2)")));
    QVERIFY(Drive::viewShowing(counterPhoto));
    QVERIFY(Drive::viewShowing(bayPhotoStored));
}

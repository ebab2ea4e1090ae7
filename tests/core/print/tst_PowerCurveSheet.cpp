/*
 * Checks the power curve sheet, its number formats, its suggested file name and its export. The
 * drawing tests make a curve from a fixture job, draw the sheet and search the display list for
 * texts, colours and images. The format tests call the sheet's helpers directly, and the export
 * test runs the whole path with a fake panel and workspace down to a file on disk. Branding is
 * shared state read during drawing, so a test sets it before it draws and it is reset between
 * rows.
 */
#include "Await.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "PrintFixtures.h"
#include "SheetFixtures.h"

#include "account/Branding.h"
#include "print/PowerCurvePDF.h"
#include "print/PowerCurveSheet.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace PrintFixtures;

namespace {

// The curve is dereferenced without a check, so the job passed in must have figures that make one.
// A job without tuned torque, as at the end of exportSheet(), must not come here.
DisplayList drawSheet(const std::shared_ptr<Job>& job)
{
    return PowerCurveSheet::standard(job, *PowerCurve::make(*job)).draw(QSizeF(595, 842));
}

QColor colorOf(const DisplayList& page, const QString& text)
{
    // The last one drawn: the chart's legend comes before the boxes.
    QColor color;
    for (const DisplayList::Item& item : page.items)
        if (item.text == text)
            color = item.color;
    return color;
}

} // namespace

class TestPowerCurveSheet : public QObject {
    Q_OBJECT

private slots:
    // Keeps a logo, company name or accent from reaching the next row; the "no company" row
    // depends on it, since it sets no name.
    void init() { Branding::shared().reset(); }

    void withoutLogo()
    {
        const DisplayList page = drawSheet(SheetFixtures::job());
        QCOMPARE(layoutFaults(page, 40, 34), QStringList());
        // The percentages are rounded: 40 gained on a stock of 150 is 26.7, shown as +27 %.
        for (const QString& text :
            {QStringLiteral("VOTRE MOTEUR MÉRITE UN PRÉPARATEUR."), QStringLiteral("WWW.MERVALON.BE"),
                QStringLiteral("COURBES"), QStringLiteral("DE PUISSANCE"), QStringLiteral("+40 ch"),
                QStringLiteral("+80 Nm"), QStringLiteral("+27 % · +25 %"), QStringLiteral("REPROG · STAGE 1"),
                QStringLiteral("1-ABC-123"), QStringLiteral("Jean Dupont"), QStringLiteral("5 mars 2026")})
            QVERIFY2(hasText(page, text), qPrintable(text));
        // The wordmark heads the page and marks the chart faintly.
        int wordmarks = 0;
        for (const DisplayList::Item& item : page.items)
            if (item.text == QStringLiteral("MERVALO"))
                ++wordmarks;
        QCOMPARE(wordmarks, 2);
        // Each peak label appears twice, once for the stock figures and once for the tuned ones.
        QCOMPARE(textsStarting(page, QStringLiteral("Pmax : ")).size(), 2);
        QCOMPARE(textsStarting(page, QStringLiteral("Cmax : ")).size(), 2);
    }

    void withLogo_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("shown");
        QTest::newRow("company") << QStringLiteral("Garage Dupont") << QStringLiteral("GARAGE DUPONT");
        QTest::newRow("no company") << QString() << QString();
    }

    void withLogo()
    {
        QFETCH(QString, company);
        QFETCH(QString, shown);
        QImage logo(400, 100, QImage::Format_ARGB32);
        logo.fill(Qt::darkBlue);
        Branding::shared().setLogo(logo);
        // An empty company is left unset rather than set to an empty string, so that row tests the
        // state after a reset.
        if (!company.isEmpty())
            Branding::shared().setCompanyName(company);
        const DisplayList page = drawSheet(SheetFixtures::job());
        QVERIFY(!hasText(page, QStringLiteral("VOTRE MOTEUR MÉRITE UN PRÉPARATEUR.")));
        QVERIFY(!hasText(page, QStringLiteral("WWW.MERVALON.BE")));
        // The logo replaces the wordmark in both of its places, at the head and behind the chart.
        QVERIFY(!hasText(page, QStringLiteral("MERVALO")));
        if (!shown.isEmpty())
            QCOMPARE(page.texts().count(shown), 2);
        QList<QRectF> images;
        for (const DisplayList::Item& item : page.items)
            if (item.kind == DisplayList::Item::Kind::image)
                images.append(item.box);
        // The logo at the head (within 220 × 54) and as the chart's watermark.
        QCOMPARE(images.size(), 2);
        // With its proportions kept, a 400 × 100 logo fits this box as 216 × 54, height being the
        // limit. The extra 0.01 allows for floating-point rounding.
        QVERIFY(images.first().width() <= 220.01 && images.first().height() <= 54.01);
        // 297.5 is half the page width of 595, so the logo has to be centred.
        QVERIFY(qAbs(images.first().center().x() - 297.5) < 0.01);
    }

    void tunedTitleColour_data()
    {
        QTest::addColumn<std::optional<QString>>("accent");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("no accent") << std::optional<QString>() << QColor(Qt::white);
        // Setting the product's own accent is not the same as leaving it unset: the title turns
        // black here but stays white above.
        QTest::newRow("product accent set explicitly")
            << std::optional<QString>(QStringLiteral("#EE5A0E")) << QColor(Qt::black);
        QTest::newRow("dark accent") << std::optional<QString>(QStringLiteral("#1E3A8A")) << QColor(Qt::white);
    }

    void tunedTitleColour()
    {
        QFETCH(std::optional<QString>, accent);
        QFETCH(QColor, expected);
        Branding::shared().setAccentHex(accent);
        const DisplayList page = drawSheet(SheetFixtures::job());
        // rgb() ignores alpha and the way QColor stores the colour, which QColor's own comparison
        // would take into account.
        QCOMPARE(colorOf(page, QStringLiteral("REPROG · STAGE 1")).rgb(), expected.rgb());
        // The stock title stays white whatever the accent.
        QCOMPARE(colorOf(page, QStringLiteral("ORIGINE")).rgb(), QColor(Qt::white).rgb());
    }

    void stageAndVehicle_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("plainVehicle");
        // "—" means that no stage was chosen and gives the long title, whereas an empty stage
        // counts as a stage whose name is blank.
        QTest::newRow("no stage") << QStringLiteral("—") << QStringLiteral("REPROGRAMMATION") << false;
        // The trailing space of "REPROG · " draws nothing.
        QTest::newRow("empty stage") << QString() << QStringLiteral("REPROG ·") << false;
        QTest::newRow("typed stage, bare vehicle")
            << QStringLiteral("Stage 2") << QStringLiteral("REPROG · STAGE 2") << true;
    }

    void stageAndVehicle()
    {
        QFETCH(QString, stage);
        QFETCH(QString, title);
        QFETCH(bool, plainVehicle);
        // The bare vehicle has no client either, so the client row must vanish along with the
        // plate row.
        auto job = SheetFixtures::job(true, !plainVehicle);
        job->setStage(stage);
        if (plainVehicle) {
            job->vehicle()->setPlate(QString());
            job->vehicle()->setEcu(QString());
        }
        const DisplayList page = drawSheet(job);
        QVERIFY(hasText(page, title));
        QCOMPARE(hasText(page, QStringLiteral("Plaque :")), !plainVehicle);
        QCOMPARE(hasText(page, QStringLiteral("Client :")), !plainVehicle);
        QVERIFY(hasText(page, QStringLiteral("Date :")));
        QVERIFY(hasText(page, QStringLiteral("Carburant :")));
        QVERIFY(hasText(page, QStringLiteral("Calculateur :")));
        // A missing control unit keeps its label and shows a dash, unlike the plate and client
        // rows, which disappear whole.
        QCOMPARE(hasText(page, QStringLiteral("—")), plainVehicle);
    }

    void loss()
    {
        auto job = SheetFixtures::job();
        // 140 against a stock of 150 is -10, or -6.7 %, shown as -7 %. The torque gain is
        // independent and stays at +25 %.
        job->setTunedHP(140);
        const DisplayList page = drawSheet(job);
        QVERIFY(hasText(page, QStringLiteral("-10 ch")));
        QVERIFY(hasText(page, QStringLiteral("-7 % · +25 %")));
    }

    void decimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 150.0 << QStringLiteral("150,0");
        QTest::newRow("rounded") << 352.74 << QStringLiteral("352,7");
        // 0.25 has an exact binary form, so this is a true tie, and it goes to the even digit: 0,2
        // rather than 0,3.
        QTest::newRow("tie to even") << 0.25 << QStringLiteral("0,2");
        // Thousands are separated by a narrow no-break space, U+202F, which an ordinary space
        // would not match.
        QTest::newRow("grouped") << 1234.56 << QStringLiteral("1\u202F234,6");
    }

    void decimal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PowerCurveSheet::decimal(value), expected);
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("40 of 150") << qint64(40) << qint64(150) << QStringLiteral("+27 %");
        // This is the row that tells the rounding rules apart: 0.5 becomes 1, where rounding to
        // even would give 0. The 1.5 of the next row becomes 2 under either rule.
        QTest::newRow("1 of 200") << qint64(1) << qint64(200) << QStringLiteral("+1 %");
        QTest::newRow("half away from zero") << qint64(3) << qint64(200) << QStringLiteral("+2 %");
        // A base of zero gives an empty text instead of a division by zero.
        QTest::newRow("no base") << qint64(5) << qint64(0) << QString();
        QTest::newRow("loss") << qint64(-40) << qint64(150) << QStringLiteral("-27 %");
    }

    void percent()
    {
        QFETCH(qint64, part);
        QFETCH(qint64, base);
        QFETCH(QString, expected);
        QCOMPARE(PowerCurveSheet::percent(part, base), expected);
    }

    // Unlike the sheet's title, the file name treats "—" and an empty stage alike: both are
    // dropped together with their space.
    void defaultName_data()
    {
        QTest::addColumn<bool>("vehicle");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete") << true << QStringLiteral("Stage 1")
                                  << QStringLiteral("Courbe Volkswagen Golf 1-abc-123 Stage 1.pdf");
        QTest::newRow("no stage") << true << QStringLiteral("—")
                                  << QStringLiteral("Courbe Volkswagen Golf 1-abc-123.pdf");
        QTest::newRow("empty stage") << true << QString() << QStringLiteral("Courbe Volkswagen Golf 1-abc-123.pdf");
        QTest::newRow("no vehicle") << false << QStringLiteral("—") << QStringLiteral("Courbe.pdf");
    }

    void defaultName()
    {
        QFETCH(bool, vehicle);
        QFETCH(QString, stage);
        QFETCH(QString, expected);
        auto job = SheetFixtures::job(vehicle);
        job->setStage(stage);
        QCOMPARE(PowerCurvePDF::defaultName(*job), expected);
    }

    // The sheet of the curve as the figures stand at the export, under its suggested name, then opened; figures
    // that make no curve ask nothing.
    void exportSheet()
    {
        QTemporaryDir folder;
        FakePanels panels;
        FakeWorkspace workspace;
        // The const covers only this holder; the job it points to can still be changed, as the
        // second half of the test does.
        const SheetFixtures::Scene job = SheetFixtures::job();
        const QString path = folder.filePath(QStringLiteral("courbe.pdf"));
        panels.answerSave(path);
        QVERIFY(Await::result(PowerCurvePDF::exportSheet(job, panels, workspace)).ok());
        QCOMPARE(panels.saveRequests().size(), 1);
        QCOMPARE(panels.saveRequests().first().suggestedName,
            QStringLiteral("Courbe Volkswagen Golf 1-abc-123 Stage 1.pdf"));
        QCOMPARE(workspace.openedFiles, QStringList{path});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(5), QByteArray("%PDF-"));

        // Without tuned torque there is no curve, and the export still succeeds. The fakes keep
        // what they recorded before, so counts that stay at 1 show that the second call neither
        // asked for a path nor opened a file.
        job->setTunedNm(std::nullopt);
        QVERIFY(Await::result(PowerCurvePDF::exportSheet(job, panels, workspace)).ok());
        QCOMPARE(panels.saveRequests().size(), 1);
        QCOMPARE(workspace.openedFiles.size(), 1);
    }
};

// The application object must come first here as well, because both the drawn sheets and the
// exported file need fonts.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestPowerCurveSheet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PowerCurveSheet.moc"

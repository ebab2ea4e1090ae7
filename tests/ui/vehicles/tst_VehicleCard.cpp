/*
 * Builds vehicle cards from records made on the spot and checks their texts, commands, job rows,
 * embedded views and power curve export. Widgets are found by object name, while the formatting
 * functions are called without a card. An export runs from the button's click through fake panels,
 * which answer the save request, to a fake workspace, which records the opened file, or to an
 * alert kept in a list. It ends some time after the click, so those tests poll for its result
 * before they check what must not have happened.
 */
#include "../clients/SeededLibrary.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "TestPaths.h"
#include "TestStore.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/RaisedLink.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "print/PowerCurvePDF.h"
#include "vehicles/VehicleCard.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The marker tells a missing label from one that is there with no text, and shows up plainly in a
// failed comparison.
QString labelText(const QWidget& card, const QString& name)
{
    const auto* label = card.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

// A missing row gives an empty list, so a search for the dash in it fails as it should.
QStringList rowTexts(const QWidget& card, const QString& name)
{
    QStringList texts;
    if (const auto* row = card.findChild<QWidget*>(name))
        for (const QLabel* label : row->findChildren<QLabel*>())
            texts << label->text();
    return texts;
}

std::shared_ptr<Job> addJob(Vehicle& vehicle, const QString& service, const QDate& day, std::optional<qint64> tunedHP,
    std::optional<qint64> tunedNm)
{
    auto job = std::make_shared<Job>();
    job->setService(service);
    // The hour is the same for each job, so the day alone decides their order.
    job->setDate(QDateTime(day, QTime(10, 0)));
    job->setTunedHP(tunedHP);
    job->setTunedNm(tunedNm);
    vehicle.appendJob(job);
    return job;
}

// A vehicle with stock figures and three jobs: the newest without tuned figures, the two older with them.
std::shared_ptr<Vehicle> tunedVehicle()
{
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Audi"));
    vehicle->setModel(QStringLiteral("A4"));
    vehicle->setStockHP(150);
    vehicle->setStockNm(320);
    // Added as March 2025, March 2026, September 2025. The newest-first order is the second, the
    // third, then the first, which neither the order of adding nor its reverse would give.
    addJob(*vehicle, QStringLiteral("Stage ancien"), QDate(2025, 3, 1), 180, 380);
    addJob(*vehicle, QStringLiteral("Sans chiffres"), QDate(2026, 3, 1), std::nullopt, std::nullopt);
    addJob(*vehicle, QStringLiteral("Stage récent"), QDate(2025, 9, 1), 190, 400);
    return vehicle;
}

// The desktop and panels an export goes through, and the alerts it raises.
struct ExportDesk {
    FakePanels panels;
    FakeWorkspace workspace;
    QStringList alerts;

    // The services hold pointers to this desk's members, and the alert captures the desk itself.
    // The desk must therefore stay where it is and outlive the cards made with them; the tests
    // declare it before the card for that reason.
    AppServices environment()
    {
        AppServices made;
        made.panels = &panels;
        made.workspace = &workspace;
        made.alert = [this](const QString& message) { alerts << message; };
        return made;
    }
};

} // namespace

class tst_VehicleCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void technicalLine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<std::optional<qint64>>("year");
        QTest::addColumn<QString>("fuel");
        QTest::addColumn<QString>("gearbox");
        QTest::addColumn<QString>("expected");

        QTest::newRow("all four") << QStringLiteral("2.0 TDI") << std::optional<qint64>(2019)
                                  << QStringLiteral("Diesel") << QStringLiteral("DSG")
                                  << QStringLiteral("2.0 TDI · 2019 · Diesel · DSG");
        // A missing part takes its separator with it, so no doubled or trailing dot is left.
        QTest::newRow("no year") << QStringLiteral("2.0 TDI") << std::optional<qint64>() << QStringLiteral("Diesel")
                                 << QStringLiteral("DSG") << QStringLiteral("2.0 TDI · Diesel · DSG");
        // Five digits, because a four-digit year might stay ungrouped in some locales and hide the
        // mistake.
        QTest::newRow("year without grouping")
            << QString() << std::optional<qint64>(12345) << QString() << QString() << QStringLiteral("12345");
        // With no part at all the line is empty, not a row of separators.
        QTest::newRow("nothing") << QString() << std::optional<qint64>() << QString() << QString() << QString();
    }

    void technicalLine()
    {
        QFETCH(QString, engine);
        QFETCH(std::optional<qint64>, year);
        QFETCH(QString, fuel);
        QFETCH(QString, gearbox);
        QFETCH(QString, expected);
        Vehicle vehicle;
        vehicle.setEngine(engine);
        vehicle.setYear(year);
        vehicle.setFuel(fuel);
        vehicle.setGearbox(gearbox);
        QCOMPARE(VehicleCard::technicalLine(vehicle), expected);
    }

    void stockPower_data()
    {
        QTest::addColumn<std::optional<qint64>>("power");
        QTest::addColumn<std::optional<qint64>>("torque");
        QTest::addColumn<QString>("expected");
        using O = std::optional<qint64>;
        QTest::newRow("both") << O(150) << O(320) << QStringLiteral("150 ch / 320 Nm");
        QTest::newRow("power") << O(150) << O() << QStringLiteral("150 ch");
        QTest::newRow("torque") << O() << O(320) << QStringLiteral("320 Nm");
        // Zero is a figure like another and is shown; only an absent value is left out, as in the
        // last row.
        QTest::newRow("zero") << O(0) << O() << QStringLiteral("0 ch");
        QTest::newRow("large, not grouped") << O(1500) << O() << QStringLiteral("1500 ch");
        QTest::newRow("none") << O() << O() << QString();
    }

    void stockPower()
    {
        QFETCH(std::optional<qint64>, power);
        QFETCH(std::optional<qint64>, torque);
        QFETCH(QString, expected);
        Vehicle vehicle;
        vehicle.setStockHP(power);
        vehicle.setStockNm(torque);
        QCOMPARE(VehicleCard::stockPower(vehicle), expected);
    }

    // The mileage is grouped as the locale it is given groups digits; the screen gives Belgian French.
    void mileageInTheSystemLocale()
    {
        QCOMPARE(VehicleCard::mileageText(123456), QStringLiteral("123\u202F456 km"));
        QCOMPARE(VehicleCard::mileageText(123456, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("123,456 km"));
        QCOMPARE(
            VehicleCard::mileageText(123456, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("123.456 km"));
        // No mileage gives an empty text, without a lone "km".
        QCOMPARE(VehicleCard::mileageText(std::nullopt), QString());
        // The C locale groups nothing: the program's Belgian French groups the thousands.
        QCOMPARE(VehicleCard::mileageText(98500, QLocale::c()), QStringLiteral("98\u202F500 km"));
        // Seven digits need two separators, so the grouping must repeat and not stop after the
        // first thousand.
        QCOMPARE(VehicleCard::mileageText(1234567, QLocale::c()), QStringLiteral("1\u202F234\u202F567 km"));
    }

    void newVehicleWithItsDefaults()
    {
        auto vehicle = std::make_shared<Vehicle>();
        // Services, wiring and actions are all empty: the card must be able to stand without any
        // of them.
        VehicleCard card({}, {}, vehicle, {});
        QCOMPARE(labelText(card, QStringLiteral("vehicleName")), QStringLiteral("Nouveau véhicule"));
        QVERIFY(!card.findChild<QLabel*>(QStringLiteral("plateBadge")));
        // Nothing was set on the vehicle, so both words come from a new record's own fuel and
        // gearbox.
        QCOMPARE(labelText(card, QStringLiteral("technicalLine")), QStringLiteral("Diesel · Manuelle"));
        // These five rows stay in place with a dash when they have no value, whereas the plate
        // badge above is not made at all. The row's name is passed along so that a failure says
        // which one it was.
        for (const QString& row : {QStringLiteral("vinRow"), QStringLiteral("ecuRow"), QStringLiteral("tcuRow"),
                 QStringLiteral("stockPowerRow"), QStringLiteral("mileageRow")})
            QVERIFY2(rowTexts(card, row).contains(QStringLiteral("—")), qPrintable(row));
        QCOMPARE(labelText(card, QStringLiteral("jobsHeading")), QStringLiteral("INTERVENTIONS (0)"));
        // Without actions the card offers no command.
        QVERIFY(card.findChildren<QAbstractButton*>().isEmpty());
    }

    void plateAndActions()
    {
        auto vehicle = std::make_shared<Vehicle>();
        // Kept in lower case in the record; the capitals expected below are made by the card for
        // display.
        vehicle->setPlate(QStringLiteral("1-abc-23x"));
        vehicle->appendJob(std::make_shared<Job>());
        vehicle->appendJob(std::make_shared<Job>());
        QStringList called;
        // The three callbacks stand in the order edit, delete, new job. The fourth, which opens a
        // job, is left empty.
        VehicleCard card({}, {}, vehicle,
            {[&] { called << QStringLiteral("edit"); }, [&] { called << QStringLiteral("delete"); },
                [&] { called << QStringLiteral("job"); }});
        QCOMPARE(labelText(card, QStringLiteral("plateBadge")), QStringLiteral("1-ABC-23X"));
        QCOMPARE(labelText(card, QStringLiteral("jobsHeading")), QStringLiteral("INTERVENTIONS (2)"));
        for (const QString& name :
            {QStringLiteral("editVehicle"), QStringLiteral("deleteVehicle"), QStringLiteral("newJob")})
            card.findChild<QAbstractButton*>(name)->click();
        // The whole list is compared, so a button that calls twice or calls its neighbour's action
        // fails too.
        QCOMPARE(called, (QStringList{QStringLiteral("edit"), QStringLiteral("delete"), QStringLiteral("job")}));
    }

    // The button exports the newest job that makes a curve and names it in its help text.
    void curveJobIsTheNewestWithFigures()
    {
        ExportDesk desk;
        const auto vehicle = tunedVehicle();
        VehicleCard card(desk.environment(), {}, vehicle, {});
        QPushButton* button = card.curveButton();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Courbe de puissance"));
        // The job of March 2026 is the newest but has no tuned figures, so it is passed over;
        // September 2025 then wins over March 2025. addJob sets no stage, so "Stage 1" is what a
        // new job brings with it.
        QCOMPARE(button->toolTip(),
            QStringLiteral("Courbe avant / après de la dernière reprogrammation (Stage récent · Stage 1)"));
        QCOMPARE(VehicleCard::curveJob(*vehicle)->service(), QStringLiteral("Stage récent"));

        // A curve compares before with after. Without the stock torque no job qualifies, though
        // two still have tuned figures, and a card built now has no button.
        vehicle->setStockNm(std::nullopt);
        QVERIFY(!VehicleCard::curveJob(*vehicle));
        VehicleCard without(desk.environment(), {}, vehicle, {});
        QVERIFY(!without.curveButton());
    }

    // Written where the panel says and opened; a cancelled panel does nothing; a failed write shows in the alert.
    void curveExport()
    {
        QTemporaryDir folder;
        ExportDesk desk;
        const auto vehicle = tunedVehicle();
        const auto job = VehicleCard::curveJob(*vehicle);
        VehicleCard card(desk.environment(), {}, vehicle, {});

        const QString path = folder.filePath(QStringLiteral("courbe.pdf"));
        // One answer serves one request. It must be given before the click that asks for it.
        desk.panels.answerSave(path);
        card.curveButton()->click();
        // The file is opened after it is written, so once this holds the PDF can be read.
        QTRY_COMPARE(desk.workspace.openedFiles, QStringList{path});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A PDF begins with these five bytes; this is enough to tell it from an empty or half-made
        // file.
        QVERIFY(written.read(5) == "%PDF-");
        QCOMPARE(desk.panels.saveRequests().size(), 1);
        QCOMPARE(desk.panels.saveRequests().first().suggestedName, PowerCurvePDF::defaultName(*job));
        QCOMPARE(desk.panels.saveRequests().first().confirmLabel, QStringLiteral("Exporter"));

        // No new answer was given, so the panel counts as cancelled. The request is made, which
        // brings the count to 2, but nothing more is opened and no alert is raised.
        card.curveButton()->click();
        QTRY_COMPARE(desk.panels.saveRequests().size(), 2);
        QCOMPARE(desk.workspace.openedFiles.size(), 1);
        QVERIFY(desk.alerts.isEmpty());

        // The folder "absent" was never created, so the file cannot be written there.
        desk.panels.answerSave(folder.filePath(QStringLiteral("absent/courbe.pdf")));
        card.curveButton()->click();
        QTRY_COMPARE(desk.alerts.size(), 1);
        QVERIFY(!desk.alerts.first().isEmpty());
        QCOMPARE(desk.workspace.openedFiles.size(), 1);

        // Figures taken away since the card was drawn: the click does nothing.
        job->setTunedNm(std::nullopt);
        // "Stage ancien" still has its figures, yet the click does not turn to it: the card does
        // not export another job than the one its button names.
        card.curveButton()->click();
        // There is no event to wait for when nothing should happen, so the loop gets a short time
        // in which a wrong request would appear. The count stays at the 3 made by the earlier
        // clicks.
        QTest::qWait(10);
        QCOMPARE(desk.panels.saveRequests().size(), 3);
    }

    // One row per job, newest first, each opening its job; the count in the heading matches.
    void jobRows()
    {
        const auto vehicle = tunedVehicle();
        QList<std::shared_ptr<Job>> opened;
        VehicleCard::Actions actions;
        actions.onOpenJob = [&](const std::shared_ptr<Job>& job) { opened << job; };
        VehicleCard card({}, {}, vehicle, actions);
        const auto rows = card.findChildren<RaisedLink*>(QStringLiteral("jobLink"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(labelText(card, QStringLiteral("jobsHeading")), QStringLiteral("INTERVENTIONS (3)"));
        // The rows are clicked with mouse events at a point inside them, so the card is given a
        // size and shown first.
        card.resize(900, 900);
        card.show();
        for (RaisedLink* row : rows) {
            QVERIFY(row->isClickable());
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
        }
        // The clicks went down the rows in order, so equal lists prove both the order of the rows
        // and that each one opens its own job.
        QCOMPARE(opened, vehicle->sortedJobs());
        QCOMPARE(opened.first()->service(), QStringLiteral("Sans chiffres"));
        QCOMPARE(opened.last()->service(), QStringLiteral("Stage ancien"));

        // Without a job sheet to show, the rows open nothing.
        VehicleCard bare({}, {}, vehicle, {});
        for (const RaisedLink* row : bare.findChildren<RaisedLink*>(QStringLiteral("jobLink")))
            QVERIFY(!row->isClickable());
    }

    // The file zones, banner, comparison bar and album of the other sections take their places with the vehicle as
    // owner; the card has no zone for other files.
    void embeddedViews()
    {
        const auto vehicle = std::make_shared<Vehicle>();
        QList<std::pair<QString, FileKind>> zones;
        QStringList placed;
        ScreenWiring wiring;
        wiring.views.fileZone = [&](const FileOwner& owner, FileKind kind) {
            zones.append({owner.vehicle() == vehicle ? QStringLiteral("vehicle") : QStringLiteral("?"), kind});
            return new QLabel;
        };
        wiring.views.knownFileBanner = [&](const FileOwner& owner) {
            placed << (owner.vehicle() == vehicle ? QStringLiteral("banner") : QStringLiteral("?"));
            return new QLabel;
        };
        wiring.views.compareBar = [&](const FileOwner& owner) {
            placed << (owner.vehicle() == vehicle ? QStringLiteral("compare") : QStringLiteral("?"));
            return new QLabel;
        };
        wiring.views.photoAlbum = [&](const std::shared_ptr<Vehicle>& shown) {
            placed << (shown == vehicle ? QStringLiteral("album") : QStringLiteral("?"));
            return new QLabel;
        };
        VehicleCard card({}, wiring, vehicle, {});
        // The exact list is compared: the original zone comes first, then the modified one, and a
        // third zone of any kind would fail.
        QCOMPARE(zones,
            (QList<std::pair<QString, FileKind>>{
                {QStringLiteral("vehicle"), FileKind::original}, {QStringLiteral("vehicle"), FileKind::modified}}));
        // The names were noted as the card asked for each view, so this checks that each is asked
        // for once and in this order.
        QCOMPARE(placed, (QStringList{QStringLiteral("banner"), QStringLiteral("compare"), QStringLiteral("album")}));
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("filesArrow")));
    }

    // A vehicle of a seeded library with its jobs, left for review.
    void screenshot()
    {
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        // A fixed day and hour, so that the seeded data does not depend on when the test is run.
        const auto client = seedWorkshop(*context, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        ExportDesk desk;
        // The actions do nothing but must be there: without them the card leaves out its buttons
        // and the rows are not clickable, and the picture would lack them.
        VehicleCard::Actions actions{[] {}, [] {}, [] {}, [](const std::shared_ptr<Job>&) {}};
        VehicleCard card(desk.environment(), {}, client->vehicles().first(), actions);
        // The height is the card's own size hint, so that the picture is not cut to an arbitrary
        // window height.
        card.resize(960, card.sizeHint().height());
        const QString path
            = QDir(TestPaths::outputDir(QStringLiteral("vehicles"))).filePath(QStringLiteral("vehicle-card.png"));
        // grab renders the card without showing it. The test fails if the picture cannot be saved;
        // its content is not compared with anything.
        QVERIFY(card.grab().save(path));
    }
};

// The class is defined in this source with Q_OBJECT, so its generated moc code has to be included
// after it.
QTEST_MAIN(tst_VehicleCard)
#include "tst_VehicleCard.moc"

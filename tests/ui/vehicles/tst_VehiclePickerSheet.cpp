/*
 * Drives the vehicle picker sheet as a user would, with typed keys and mouse clicks, against a
 * store opened in a temporary folder. A test fills its own Picker with vehicles, opens the sheet,
 * then reads the hits and what the callback collected. Vehicles are dated back from a fixed day,
 * because the sheet lists the newest first and the expected orders rest on that.
 */
#include "TestPaths.h"
#include "TestStore.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "vehicles/VehiclePickerSheet.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed moment keeps creation dates, and so the row order, the same on every run. With daysAgo
// 10 a vehicle is dated 5 June 2026 at 10:00.
const QDateTime today(QDate(2026, 6, 15), QTime(10, 0));

// Member order matters: destruction runs backwards, so the sheet goes before the context it points
// to, and the context before its folder is removed.
struct Picker {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    QList<std::shared_ptr<Vehicle>> picked;
    // Starts as true so that a test expecting false also proves that the callback ran.
    bool visibleAtPick = true;
    std::unique_ptr<VehiclePickerSheet> sheet;

    std::shared_ptr<Vehicle> add(const QString& brand, const QString& model, const QString& plate, int daysAgo)
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(brand);
        vehicle->setModel(model);
        vehicle->setPlate(plate);
        vehicle->setCreatedAt(today.addDays(-daysAgo));
        context->insert(vehicle);
        return vehicle;
    }

    // The returned reference lasts until the next open() or the end of the Picker. The callback
    // captures this, so the Picker must stay where it is while the sheet lives.
    VehiclePickerSheet& open()
    {
        sheet = std::make_unique<VehiclePickerSheet>(context.get(), [this](const std::shared_ptr<Vehicle>& vehicle) {
            visibleAtPick = sheet->isVisible();
            picked << vehicle;
        });
        sheet->show();
        // QVERIFY can't be used here, since it returns without a value and this method must return
        // a reference; a failure is just logged.
        if (!QTest::qWaitForWindowExposed(sheet.get()))
            qWarning("The picker was not shown.");
        return *sheet;
    }
};

// Turns vehicles into texts in their given order, so one comparison checks both the content and
// the order.
QStringList names(const QList<std::shared_ptr<Vehicle>>& vehicles)
{
    QStringList shown;
    for (const auto& vehicle : vehicles)
        shown << vehicle->displayName();
    return shown;
}

} // namespace

class TestVehiclePickerSheet : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and skips them all if it fails.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // An empty library shows how to start, without a search field; "Annuler" closes and hands nothing.
    void emptyLibrary()
    {
        Picker p;
        VehiclePickerSheet& sheet = p.open();
        QCOMPARE(sheet.size(), QSize(600, 540));
        QCOMPARE(sheet.headerTitle(), QStringLiteral("POUR QUEL VÉHICULE ?"));
        auto* message = sheet.findChild<QLabel*>(QStringLiteral("noVehicle"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(),
            QStringLiteral("Créez d’abord le client et son véhicule (rubrique Clients), puis "
                           "ajoutez l’intervention."));
        QVERIFY(!sheet.searchLine()->isVisible());
        QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
        QVERIFY(!sheet.isVisible());
        QVERIFY(p.picked.isEmpty());
    }

    // The search has the focus; Return with no hit does nothing, with hits closes first and then hands the first
    // row, once.
    void returnKey()
    {
        Picker p;
        p.add("Peugeot", "208", "AB-123-CD", 10);
        // Added last but only 2 days old against 10, so it must come first.
        p.add("Peugeot", "3008", "", 2);
        VehiclePickerSheet& sheet = p.open();
        QCOMPARE(QApplication::focusWidget(), sheet.searchLine());
        QCOMPARE(names(sheet.hits()), QStringList({"Peugeot 3008", "Peugeot 208"}));

        QTest::keyClicks(sheet.searchLine(), QStringLiteral("zzz"));
        QVERIFY(sheet.hits().isEmpty());
        QVERIFY(sheet.findChild<QLabel*>(QStringLiteral("noHit"))->isVisible());
        QTest::keyClick(sheet.searchLine(), Qt::Key_Return);
        QVERIFY(sheet.isVisible());
        QVERIFY(p.picked.isEmpty());

        // Typing adds to the text already there; without this the search would be "zzzab123".
        sheet.searchLine()->clear();
        // Matches the plate "AB-123-CD" although case and dashes differ; the 3008 has no plate and
        // drops out.
        QTest::keyClicks(sheet.searchLine(), QStringLiteral("ab123"));
        QCOMPARE(names(sheet.hits()), QStringList{QStringLiteral("Peugeot 208")});
        QTest::keyClick(sheet.searchLine(), Qt::Key_Return);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(names(p.picked), QStringList{QStringLiteral("Peugeot 208")});
        QVERIFY(!p.visibleAtPick);
        // The key goes straight to the field of the hidden sheet, and the count must stay at 1.
        QTest::keyClick(sheet.searchLine(), Qt::Key_Return);
        QCOMPARE(p.picked.size(), 1);
    }

    // A click on a row hands that row's vehicle; the list follows the store while it is open.
    void clickAndLiveList()
    {
        Picker p;
        auto owner = std::make_shared<Client>();
        owner->setLastName(QStringLiteral("Lambert"));
        p.context->insert(owner);
        const auto golf = p.add("Volkswagen", "Golf", "1-abc-234", 1);
        golf->setEngine(QStringLiteral("2.0 TDI"));
        owner->appendVehicle(golf);
        p.add("Škoda", "Octavia", "", 5);
        p.add("Renault", "Clio", "", 30);
        VehiclePickerSheet& sheet = p.open();
        QCOMPARE(names(sheet.hits()), QStringList({"Volkswagen Golf", "Škoda Octavia", "Renault Clio"}));

        // Zero days ago makes this the newest, so it must enter above the Golf, which is 1 day
        // old.
        p.add("Dacia", "Sandero", "", 0);
        // Retries while events run, because the list need not have changed by the time the insert
        // returns.
        QTRY_COMPARE(sheet.hits().first()->displayName(), QStringLiteral("Dacia Sandero"));
        QCOMPARE(sheet.list()->model()->rowCount(), 4);
        QVERIFY(sheet.grab().save(
            QDir(TestPaths::outputDir(QStringLiteral("vehicles"))).filePath(QStringLiteral("vehicle-picker.png"))));

        QListView* list = sheet.list();
        // Row 2 is the Octavia now: Sandero 0, Golf 1, Octavia 2, Clio 3. Before the insert it was
        // the Clio, so a stale list would hand the wrong vehicle.
        const QRect row = list->visualRect(list->model()->index(2, 0));
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(!sheet.isVisible());
        QCOMPARE(names(p.picked), QStringList{QStringLiteral("Škoda Octavia")});
    }
};

QTEST_MAIN(TestVehiclePickerSheet)
#include "tst_VehiclePickerSheet.moc"

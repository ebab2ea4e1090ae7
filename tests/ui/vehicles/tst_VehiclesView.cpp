/*
 * Runs the vehicles screen inside the whole content view, on the store of a ShellHarness made anew
 * in each test. Vehicles are added or changed through the model, settle() lets the screen catch
 * up, and the tests then read the list, count, fuel filter and detail pane. Selection is reached
 * by click, by code and by navigation request, and must agree between list and pane. Deleting from
 * the pane takes two stages, the second of which starts with fireWait().
 */
#include "../shell/ShellHarness.h"

#include "TestPaths.h"
#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "vehicles/VehicleDetailPane.h"
#include "vehicles/VehiclesView.h"

#include "library/Library.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "queries/RecordListModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Lets queued updates reach the screen; the second pass takes up events that the first one left
// queued. It doesn't wait for time to pass, so a timer that isn't due yet stays pending.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// With an owner the vehicle is not inserted here but reaches the store through the client, so the
// client must be inserted for the vehicle to be listed. Without one it is inserted directly.
std::shared_ptr<Vehicle> addVehicle(ModelContext& context, const QString& brand, const QString& model,
    const QString& fuel, const std::shared_ptr<Client>& owner = nullptr)
{
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(brand);
    vehicle->setModel(model);
    vehicle->setFuel(fuel);
    if (owner)
        owner->appendVehicle(vehicle);
    else
        context.insert(vehicle);
    return vehicle;
}

// Switches the section first, since detail() gives the screen of the current section. The result
// is null if that is not a VehiclesView.
VehiclesView* vehiclesOf(ContentView& view)
{
    view.setSection(AppSection::vehicles);
    return qobject_cast<VehiclesView*>(view.detail());
}

// Null when the detail is something other than a vehicle pane, so testing the result also tells
// whether a pane is shown.
VehicleDetailPane* paneOf(VehiclesView& vehicles)
{
    return qobject_cast<VehicleDetailPane*>(vehicles.detail());
}

// Gives the filter's texts by index: entry 0 stands for all fuels, and the indexes passed to
// activated() count from it.
QStringList fuelEntries(VehiclesView& vehicles)
{
    auto* filter = vehicles.findChild<QComboBox*>(QStringLiteral("fuelFilter"));
    QStringList entries;
    for (int i = 0; i < filter->count(); ++i)
        entries << filter->itemText(i);
    return entries;
}

} // namespace

class TestVehiclesView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
        // Fixes the default locale so that texts formatted with it don't depend on the machine
        // running the tests.
        QLocale::setDefault(QLocale(QStringLiteral("fr_BE")));
    }

    // The count is that of all vehicles whatever the search and filter; an empty list says why it is empty; the
    // fuel choices are those the vehicles have, and a chosen fuel that no vehicle has any more stays in force.
    void countFilterAndEmptyTexts()
    {
        ShellHarness s;
        ContentView& view = s.show();
        VehiclesView* vehicles = vehiclesOf(view);
        QVERIFY(vehicles);
        auto* count = vehicles->findChild<QLabel*>(QStringLiteral("vehicleCount"));
        auto* empty = vehicles->findChild<QLabel*>(QStringLiteral("vehicleListEmpty"));
        auto* filter = vehicles->findChild<QComboBox*>(QStringLiteral("fuelFilter"));
        QCOMPARE(count->text(), QStringLiteral("0"));
        QCOMPARE(empty->text(), QStringLiteral("Ajoutez un véhicule depuis la fiche d’un client"));
        QVERIFY(empty->isVisible());
        QVERIFY(vehicles->findChild<QWidget*>(QStringLiteral("vehiclePlaceholder")));
        QCOMPARE(fuelEntries(*vehicles), QStringList{QStringLiteral("Tous les carburants")});

        addVehicle(*s.context, "Renault", "Zoé", "Électrique");
        const auto clio = addVehicle(*s.context, "Renault", "Clio", "Essence");
        addVehicle(*s.context, "Audi", "A4", "Diesel");
        // An empty fuel adds no entry to the filter, yet the vehicle counts: four vehicles, three
        // fuels.
        addVehicle(*s.context, "Dacia", "Logan", "");
        settle();
        QCOMPARE(count->text(), QStringLiteral("4"));
        QVERIFY(!empty->isVisible());
        // Électrique comes last, even after GPL further down: the accented capital sorts behind
        // the plain letters.
        QCOMPARE(fuelEntries(*vehicles), QStringList({"Tous les carburants", "Diesel", "Essence", "Électrique"}));

        // Emits the signal that Qt sends when a user picks an entry; setCurrentIndex() would not
        // send it. Index 2 is Essence, after the entry for all fuels and Diesel, which leaves just
        // the Clio.
        filter->activated(2);
        QCOMPARE(vehicles->fuel(), std::optional(QStringLiteral("Essence")));
        QCOMPARE(vehicles->model()->rowCount(), 1);
        // Search and fuel apply together, so the one remaining row goes. The empty text now
        // differs from that of an empty library, while the count stays at 4.
        vehicles->search()->setText(QStringLiteral("zzz"));
        QCOMPARE(vehicles->model()->rowCount(), 0);
        QCOMPARE(empty->text(), QStringLiteral("Aucun résultat"));
        QVERIFY(empty->isVisible());
        QCOMPARE(count->text(), QStringLiteral("4"));

        // With the search cleared, the fuel alone decides which rows are shown in the checks
        // below.
        vehicles->search()->setText(QString());
        // The Clio was the only vehicle with Essence, so this removes the chosen fuel from the
        // entries and adds GPL.
        clio->setFuel(QStringLiteral("GPL"));
        settle();
        QCOMPARE(fuelEntries(*vehicles), QStringList({"Tous les carburants", "Diesel", "GPL", "Électrique"}));
        QCOMPARE(vehicles->fuel(), std::optional(QStringLiteral("Essence")));
        // An index of -1 means no current entry: the fuel in force is no longer on offer, and the
        // filter must not seem to show another one.
        QCOMPARE(filter->currentIndex(), -1);
        QCOMPARE(vehicles->model()->rowCount(), 0);
        QVERIFY(empty->isVisible());
        // Entry 0 lifts the fuel filter, so all four vehicles return, the one without a fuel
        // included.
        filter->activated(0);
        QCOMPARE(vehicles->model()->rowCount(), 4);
    }

    // A request from another screen clears the search and filter that hide the vehicle and selects it, whether it
    // arrives while the screen is shown or before it is made.
    void navigationRequest()
    {
        ShellHarness s;
        const auto audi = addVehicle(*s.context, "Audi", "A4", "Diesel");
        const auto clio = addVehicle(*s.context, "Renault", "Clio", "Essence");
        ContentView& view = s.show();
        VehiclesView* vehicles = vehiclesOf(view);
        settle();
        // Both the search and the fuel hide the Audi, so the request below has to clear each of
        // them to show it.
        vehicles->search()->setText(QStringLiteral("clio"));
        vehicles->setFuel(QStringLiteral("Essence"));
        QCOMPARE(vehicles->model()->rowCount(), 1);

        // The checks follow without settle(), so the request must take effect before open()
        // returns.
        view.navigator()->open(audi);
        QCOMPARE(vehicles->search()->text(), QString());
        QCOMPARE(vehicles->fuel(), std::nullopt);
        QCOMPARE(vehicles->findChild<QComboBox*>(QStringLiteral("fuelFilter"))->currentIndex(), 0);
        QCOMPARE(vehicles->selection(), audi);
        QCOMPARE(vehicles->list()->selectedRecord(), audi);
        QVERIFY(paneOf(*vehicles));
        QCOMPARE(paneOf(*vehicles)->vehicle(), audi);
        // The request must be used up once it is served; if it stayed, it could be served again
        // later.
        QVERIFY(!view.navigator()->vehicle());

        // Leaves the vehicles section so that the next request arrives while another screen is
        // shown; open() alone must bring the section back.
        view.setSection(AppSection::clients);
        view.navigator()->open(clio);
        settle();
        QCOMPARE(view.section(), std::optional(AppSection::vehicles));
        // Fetched again because the change of section may have replaced the screen that the old
        // pointer refers to.
        vehicles = qobject_cast<VehiclesView*>(view.detail());
        QVERIFY(vehicles);
        QCOMPARE(vehicles->selection(), clio);
        QVERIFY(!view.navigator()->vehicle());
    }

    // A click selects; a search that hides the selected vehicle keeps its pane; a pane's deletion clears the
    // selection before the vehicle goes; a vehicle deleted elsewhere empties the pane too.
    void selection()
    {
        ShellHarness s;
        const auto audi = addVehicle(*s.context, "Audi", "A4", "Diesel");
        const auto clio = addVehicle(*s.context, "Renault", "Clio", "Essence");
        ContentView& view = s.show();
        VehiclesView* vehicles = vehiclesOf(view);
        settle();
        // The row is looked up through the model, so the click doesn't depend on the sort order.
        const QRect row = vehicles->list()->visualRect(vehicles->model()->indexOf(clio.get()));
        QTest::mouseClick(vehicles->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(vehicles->selection(), clio);
        QCOMPARE(paneOf(*vehicles)->vehicle(), clio);

        vehicles->search()->setText(QStringLiteral("audi"));
        QCOMPARE(vehicles->selection(), clio);
        QCOMPARE(paneOf(*vehicles)->vehicle(), clio);
        // The selection outlived the search, so the list must mark the row again once it is back.
        vehicles->search()->setText(QString());
        QCOMPARE(vehicles->list()->selectedRecord(), clio);

        VehicleDetailPane* pane = paneOf(*vehicles);
        // Opens the dialog whose button is clicked on the next line, so it has to come first.
        pane->confirmDeletion();
        pane->deletionDialog()->findChild<QPushButton*>(QStringLiteral("confirmVehicleDeletion"))->click();
        settle();
        QVERIFY(!vehicles->selection());
        QVERIFY(vehicles->findChild<QWidget*>(QStringLiteral("vehiclePlaceholder")));
        // Still 2 rows: the selection and pane are gone, but the vehicle stays in the store until
        // the wait ends.
        QCOMPARE(vehicles->model()->rowCount(), 2);
        // Ends the wait by hand, so the test needn't spend real time. The Clio is deleted now and
        // the rows fall from 2 to 1.
        s.fireWait();
        settle();
        // The shared pointer held by the test keeps the object readable after its removal from the
        // store.
        QVERIFY(clio->isDeleted());
        QCOMPARE(vehicles->model()->rowCount(), 1);
        QCOMPARE(vehicles->findChild<QLabel*>(QStringLiteral("vehicleCount"))->text(), QStringLiteral("1"));

        vehicles->setSelection(audi);
        QVERIFY(paneOf(*vehicles));
        // Deletes directly through the library, without the pane or its wait, so settle() is
        // enough for the screen to notice.
        Library::remove(audi, *s.context);
        settle();
        QVERIFY(!vehicles->selection());
        QVERIFY(vehicles->findChild<QWidget*>(QStringLiteral("vehiclePlaceholder")));
    }

    // The rows in name order with their texts, left for review beside the pane of a seeded library.
    void screenshot()
    {
        ShellHarness s;
        auto owner = std::make_shared<Client>();
        owner->setFirstName(QStringLiteral("Hélène"));
        owner->setLastName(QStringLiteral("Dubois"));
        owner->setPhone(QStringLiteral("0470 11 22 33"));
        owner->setEmail(QStringLiteral("helene@exemple.be"));
        // Inserted before its vehicles are added, since they enter the store through this client.
        s.context->insert(owner);
        const auto golf = addVehicle(*s.context, "Volkswagen", "Golf 7", "Diesel", owner);
        golf->setEngine(QStringLiteral("2.0 TDI 150"));
        golf->setPlate(QStringLiteral("1-abc-234"));
        golf->setMileage(142500);
        golf->appendJob(std::make_shared<Job>());
        addVehicle(*s.context, "Citroën", "C3", "Essence", owner)->setEngine(QStringLiteral("1.2 PureTech"));
        addVehicle(*s.context, "bmw", "320d", "Diesel")->setPlate(QStringLiteral("2-XYZ-987"));
        addVehicle(*s.context, "", "", "");
        ContentView& view = s.show();
        VehiclesView* vehicles = vehiclesOf(view);
        vehicles->setSelection(golf);
        settle();
        QStringList names;
        for (int row = 0; row < vehicles->model()->rowCount(); ++row)
            names << vehicles->model()->at<Vehicle>(row)->displayName();
        // The lower-case "bmw" comes first, so case plays no part in the order; by character code
        // it would come last.
        QCOMPARE(names, QStringList({"bmw 320d", "Citroën C3", "Nouveau véhicule", "Volkswagen Golf 7"}));
        QVERIFY(view.grab().save(QDir(TestPaths::outputDir(QStringLiteral("vehicles"))).filePath("vehicles.png")));
    }
};

// Creates the QApplication that qApp refers to in initTestCase(). The moc include below is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestVehiclesView)
#include "tst_VehiclesView.moc"

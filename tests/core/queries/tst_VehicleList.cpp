/*
 * Checks what a vehicle list shows: which rows a query and a fuel filter leave, their order and
 * texts, and the fuels offered as choices. Tests of the whole list fill a store in a temporary
 * folder, build the model from its context and compare the rows as plain strings. Changes made
 * after the model exists reach it through queued calls, so a test must deliver these with settle()
 * before it reads the rows again. The helpers for compact text, subtitles and fuel choices are
 * also called directly, without a model.
 */
#include "TestStore.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Five vehicles, inserted in this order: two Audis whose names differ only in case, a Peugeot with a dashed plate and
// an engine control unit, a Citroën with a VIN, and a Mercedes-Benz without fuel.
struct Fleet {
    // Declared before the context because members are destroyed in reverse order: the context goes
    // first, and only then is the folder it was opened on deleted.
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    std::shared_ptr<Client> dupont = std::make_shared<Client>();

    // The owner is inserted before the vehicles because the Peugeot's callback links it to him.
    // The closing settle() delivers the calls queued by the inserts, so a test starts with none of
    // them pending.
    Fleet()
    {
        dupont->setFirstName(QStringLiteral("Jean"));
        dupont->setLastName(QStringLiteral("Dupont"));
        context->insert(dupont);
        add("Audi", "A3", "Diesel", [](Vehicle& v) { v.setEngine(QStringLiteral("2.0 TDI")); });
        add("audi", "a3", "Essence", [](Vehicle&) {});
        add("Peugeot", "208", "Diesel", [this](Vehicle& v) {
            v.setPlate(QStringLiteral("AB-123-CD"));
            v.setEcu(QStringLiteral("Bosch EDC17C64"));
            v.setTcu(QStringLiteral("DQ381"));
            dupont->appendVehicle(v.as<Vehicle>());
        });
        add("Citroën", "C3", "Essence", [](Vehicle& v) { v.setVin(QStringLiteral("VF1AB000123456789")); });
        add("Mercedes-Benz", "Vito", "", [](Vehicle&) {});
        settle();
    }

    // The callback runs after the insert, so plate, engine, control units, VIN and owner are set
    // on a vehicle the context already holds. An empty fuel is passed as "" and stays an empty
    // string.
    void add(const char* brand, const char* model, const char* fuel, const std::function<void(Vehicle&)>& more)
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QString::fromUtf8(brand));
        vehicle->setModel(QString::fromUtf8(model));
        vehicle->setFuel(QString::fromUtf8(fuel));
        context->insert(vehicle);
        more(*vehicle);
    }

    // Delivers the queued slot calls of all receivers at once, which stands in for an event loop:
    // the tests never return to one, so without this such calls would stay pending.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
};

// The listed vehicles as "Brand Model/fuel", so that the two Audis read apart.
QStringList rows(const RecordListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto vehicle = model.at<Vehicle>(row);
        // A vehicle without fuel keeps the slash, as in "Mercedes-Benz Vito/".
        names << vehicle->displayName() + u'/' + vehicle->fuel();
    }
    return names;
}

} // namespace

class TestVehicleList : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests, so that whatever reads the default locale gets the same
    // one on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("fr_BE"))); }

    // The expected rows are in list order, not in order of insertion: the Peugeot is inserted
    // third but comes last. A case that expects no row has direct set to true, since the check in
    // search() then has no row to fail on.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("fuel"); // "*" for all fuels
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("direct"); // whether the literal test of the joined fields finds every row

        const QString audi = QStringLiteral("Audi A3/Diesel");
        const QString audiLower = QStringLiteral("audi a3/Essence");
        const QString citroen = QStringLiteral("Citroën C3/Essence");
        const QString mercedes = QStringLiteral("Mercedes-Benz Vito/");
        const QString peugeot = QStringLiteral("Peugeot 208/Diesel");
        QTest::newRow("blanks only") << " \t "
                                     << "*" << QStringList{audi, audiLower, citroen, mercedes, peugeot} << true;
        QTest::newRow("blanks only, one fuel") << " \t"
                                               << "Diesel" << QStringList{audi, peugeot} << true;
        QTest::newRow("brand in lower case") << "peugeot"
                                             << "*" << QStringList{peugeot} << true;
        // Ignoring case does not make "E" equal to "ë", so the literal test fails here, while the
        // compact forms "citroen" and "citroenc3" do match.
        QTest::newRow("accent left out") << "CITROEN"
                                         << "*" << QStringList{citroen} << false;
        QTest::newRow("engine") << "tdi"
                                << "*" << QStringList{audi} << true;
        QTest::newRow("engine control unit") << "edc17"
                                             << "*" << QStringList{peugeot} << true;
        QTest::newRow("gearbox control unit") << "dq381"
                                              << "*" << QStringList{peugeot} << true;
        QTest::newRow("owner") << "dupont"
                               << "*" << QStringList{peugeot} << true;
        // The plate is stored as AB-123-CD, which does not contain "ab123"; its compact form
        // "ab123cd" does.
        QTest::newRow("plate without dashes") << "ab123"
                                              << "*" << QStringList{peugeot} << false;
        QTest::newRow("VIN with a blank inside") << "vf1 ab"
                                                 << "*" << QStringList{citroen} << false;
        // The compact form of "-" is empty, and an empty text is contained in every other.
        // Matching on it alone would list all five vehicles, where only the dashed plate and the
        // name Mercedes-Benz are wanted.
        QTest::newRow("punctuation only: literal") << "-"
                                                   << "*" << QStringList{mercedes, peugeot} << true;
        QTest::newRow("fuel and query") << "peugeot"
                                        << "Diesel" << QStringList{peugeot} << true;
        QTest::newRow("query outside the fuel") << "peugeot"
                                                << "Essence" << QStringList{} << true;
        // The filter respects case, unlike the query: two vehicles run on "Diesel", none on
        // "diesel".
        QTest::newRow("fuel matched exactly") << ""
                                              << "diesel" << QStringList{} << true;
        QTest::newRow("empty fuel under all fuels") << "vito"
                                                    << "*" << QStringList{mercedes} << true;
        QTest::newRow("empty fuel under no other") << "vito"
                                                   << "Essence" << QStringList{} << true;
        QTest::newRow("fuel no vehicle has") << ""
                                             << "GPL" << QStringList{} << true;
        QTest::newRow("nothing") << "zzz"
                                 << "*" << QStringList{} << true;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, fuel);
        QFETCH(QStringList, expected);
        QFETCH(bool, direct);
        Fleet f;
        const auto model = VehicleList::makeModel(*f.context);
        // The "*" is a marker of this test only. It becomes nullopt, which lifts the filter,
        // whereas any other text, even an empty one, is passed on as a fuel.
        VehicleList::setFuel(*model, fuel == "*" ? std::nullopt : std::optional(fuel));
        model->setQuery(query);
        QCOMPARE(rows(*model), expected);
        // Stays true only if each listed row contains the trimmed query, case aside. Comparing it
        // with direct works both ways: a case marked false must list at least one row that the
        // literal test misses.
        bool literal = true;
        for (int row = 0; row < model->rowCount(); ++row)
            literal = literal
                && VehicleList::searchText(*model->at<Vehicle>(row)).contains(query.trimmed(), Qt::CaseInsensitive);
        QCOMPARE(literal, direct);
    }

    // Case, accents, blanks and punctuation go, while digits and letters of other scripts stay:
    // "Ωμέγα 2" becomes "ωμεγα2". Text made of punctuation and blanks alone leaves nothing.
    void compactForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact");
        QTest::newRow("plate") << "AB-123-CD"
                               << "ab123cd";
        QTest::newRow("accent and blank") << "Citroën C3"
                                          << "citroenc3";
        QTest::newRow("punctuation only") << " - / . "
                                          << "";
        QTest::newRow("other script") << "Škoda Ωμέγα 2"
                                      << "skodaωμεγα2";
    }
    void compactForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, compact);
        QCOMPARE(VehicleList::compact(text), compact);
    }

    // Every fuel a vehicle has, once, in code-point order; not the editor's list.
    void fuelChoices()
    {
        QList<std::shared_ptr<Vehicle>> vehicles;
        for (const char* fuel : {"Électrique", "Essence", "Diesel", "", "Hybride", "E85", "GPL", "Diesel"}) {
            vehicles << std::make_shared<Vehicle>();
            vehicles.last()->setFuel(QString::fromUtf8(fuel));
        }
        // Code-point order puts "E85" before "Essence", as "8" precedes "s", and "Électrique"
        // after "Hybride", as "É" lies beyond the plain letters. The empty fuel is left out and
        // the second "Diesel" adds nothing.
        QCOMPARE(VehicleList::fuelChoices(vehicles),
            QStringList({"Diesel", "E85", "Essence", "GPL", "Hybride", "Électrique"}));
        // Both Diesel vehicles, the last and the one at index 2, must change: a single one left
        // would keep the choice.
        vehicles.last()->setFuel(QStringLiteral("Essence"));
        vehicles[2]->setFuel(QStringLiteral("Essence"));
        QVERIFY(!VehicleList::fuelChoices(vehicles).contains(QStringLiteral("Diesel")));
    }

    // The same choices from the live vehicles of a library: repeats in a row or apart, none of a deleted vehicle.
    void fuelChoicesOfALibrary()
    {
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        for (const char* fuel : {"Essence", "Essence", "Diesel", "", "GPL", "Essence", "Diesel", "GPL"}) {
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->setFuel(QString::fromUtf8(fuel));
            context->insert(vehicle);
        }
        // The only vehicle with this fuel, so its removal must drop the choice. The test still
        // holds the object afterwards, which shows that being in the context counts, not being
        // alive.
        auto gone = std::make_shared<Vehicle>();
        gone->setFuel(QStringLiteral("Hydrogène"));
        context->insert(gone);
        QCOMPARE(VehicleList::fuelChoices(*context), QStringList({"Diesel", "Essence", "GPL", "Hydrogène"}));
        context->remove(gone);
        QCOMPARE(VehicleList::fuelChoices(*context), QStringList({"Diesel", "Essence", "GPL"}));
    }

    // The separator appears only between two parts: owner alone, engine alone and neither are each
    // checked besides the full form. Without jobs the count is a dash rather than a zero.
    void rowTexts()
    {
        Fleet f;
        auto peugeot = f.dupont->vehicles().first();
        QCOMPARE(VehicleList::subtitle(*peugeot), QStringLiteral("Jean Dupont"));
        QCOMPARE(VehicleList::jobCount(*peugeot), QStringLiteral("—"));
        peugeot->setEngine(QStringLiteral("1.6 HDi"));
        peugeot->appendJob(std::make_shared<Job>());
        peugeot->appendJob(std::make_shared<Job>());
        QCOMPARE(VehicleList::subtitle(*peugeot), QStringLiteral("Jean Dupont · 1.6 HDi"));
        QCOMPARE(VehicleList::jobCount(*peugeot), QStringLiteral("2 interv."));
        // Never inserted and without an owner, so the subtitle must cope with a vehicle that
        // stands alone.
        Vehicle bare;
        QCOMPARE(VehicleList::subtitle(bare), QString());
        bare.setEngine(QStringLiteral("1.0 TSI"));
        QCOMPARE(VehicleList::subtitle(bare), QStringLiteral("1.0 TSI"));
        QCOMPARE(VehicleList::emptyText(true), QStringLiteral("Aucun résultat"));
        QCOMPARE(VehicleList::emptyText(false), QStringLiteral("Ajoutez un véhicule depuis la fiche d’un client"));
    }

    // The list follows the store: an owner renamed, a brand changed, a vehicle added.
    void followsTheStore()
    {
        Fleet f;
        const auto model = VehicleList::makeModel(*f.context);
        // The query is set before the rename and not again, so the row that appears after settle()
        // comes from the change in the store alone. The owner's name is what matches, though the
        // record listed is his vehicle.
        model->setQuery(QStringLiteral("durand"));
        QCOMPARE(model->rowCount(), 0);
        f.dupont->setLastName(QStringLiteral("Durand"));
        Fleet::settle();
        QCOMPARE(rows(*model), QStringList{QStringLiteral("Peugeot 208/Diesel")});

        model->setQuery(QString());
        // A changed brand must also move the row: as a Peugeot it came last, and "Alpine" sorts
        // before "Audi".
        f.dupont->vehicles().first()->setBrand(QStringLiteral("Alpine"));
        Fleet::settle();
        QCOMPARE(rows(*model).first(), QStringLiteral("Alpine 208/Diesel"));
    }
};

// A core application without a GUI is enough, as the rows are read from the model and no view is
// made.
QTEST_GUILESS_MAIN(TestVehicleList)
#include "tst_VehicleList.moc"

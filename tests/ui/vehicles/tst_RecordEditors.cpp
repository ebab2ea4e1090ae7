/*
 * Drives the vehicle and client editors through child widgets found by object name, and checks
 * what passes between fields and record in both directions. Either keys go in at a widget and the
 * model is read, or the model is set and the widgets and header are read. In the data-driven tests
 * one field name picks both the widget and, through textOf or numberOf, the stored value. Tests
 * that depend on focus show the editor and wait for its window first.
 */
#include "TestStore.h"
#include "clients/ClientEditor.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/IntField.h"
#include "model/Client.h"
#include "model/Vehicle.h"
#include "vehicles/VehicleEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the getters afresh on each call, so the result is the record's present state. A name
// outside the table gives an empty string, which no typed text of the data rows equals.
QString textOf(const Vehicle& v, const QString& field)
{
    const QHash<QString, QString> stored{{"brand", v.brand()}, {"model", v.model()}, {"engine", v.engine()},
        {"plate", v.plate()}, {"vin", v.vin()}, {"ecu", v.ecu()}, {"tcu", v.tcu()}, {"notes", v.notes()}};
    return stored.value(field);
}

// A name outside the table gives nullopt, the same answer as an emptied field. The caller
// therefore checks first that a widget of that name exists.
std::optional<qint64> numberOf(const Vehicle& v, const QString& field)
{
    const QHash<QString, std::optional<qint64>> stored{
        {"year", v.year()}, {"mileage", v.mileage()}, {"stockHP", v.stockHP()}, {"stockNm", v.stockNm()}};
    return stored.value(field);
}

} // namespace

class TestRecordEditors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
        // The number rows expect fr_BE grouping, with U+202F between thousands. Fixing the default
        // here keeps the machine's own setting from deciding what a default QLocale gives.
        QLocale::setDefault(QLocale(QStringLiteral("fr_BE")));
    }

    // The four sections in order, the catalogue's choices, the size and the header of a new vehicle, which
    // follows the brand as it is typed.
    void vehicleForm()
    {
        auto vehicle = std::make_shared<Vehicle>();
        VehicleEditor editor(vehicle);
        QCOMPARE(editor.size(), QSize(560, 680));
        QCOMPARE(editor.headerTitle(), QStringLiteral("NOUVEAU VÉHICULE"));
        QStringList sections;
        for (const QGroupBox* box : editor.findChildren<QGroupBox*>())
            sections << box->title();
        // findChildren follows the order of the object tree, so this comparison checks the order
        // of the sections as well as their titles.
        QCOMPARE(sections, QStringList({"Véhicule", "Technique", "Valeurs d'origine", "Notes"}));
        QStringList fuels;
        auto* fuel = editor.findChild<QComboBox*>(QStringLiteral("fuel"));
        for (int i = 0; i < fuel->count(); ++i)
            fuels << fuel->itemText(i);
        QCOMPARE(fuels, QStringList({"Essence", "Diesel", "Hybride", "E85", "GPL", "Électrique"}));
        // Diesel is entry 1, not entry 0, so the box shows the new record's own value and not
        // merely its first choice.
        QCOMPARE(fuel->currentText(), QStringLiteral("Diesel"));
        QCOMPARE(editor.findChild<QComboBox*>(QStringLiteral("gearbox"))->currentText(), QStringLiteral("Manuelle"));
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("engine"))->placeholderText(),
            QStringLiteral("Motorisation (ex. 2.0 TDI 150)"));

        QTest::keyClicks(editor.findChild<QLineEdit*>(QStringLiteral("brand")), QStringLiteral("Dacia"));
        QCOMPARE(editor.headerTitle(), QStringLiteral("DACIA"));
        // The leading space is typed on purpose. The header puts its own space between brand and
        // model and keeps the typed one, which gives two spaces in "DACIA  LOGAN".
        QTest::keyClicks(editor.findChild<QLineEdit*>(QStringLiteral("model")), QStringLiteral(" logan"));
        QCOMPARE(editor.headerTitle(), QStringLiteral("DACIA  LOGAN"));
    }

    // Each text field writes its property as typed: no trimming, no change of case, no check.
    void vehicleTextFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // A space at each end, so that trimming on either side would show.
        QTest::newRow("brand") << "brand"
                               << " peugeot ";
        QTest::newRow("model") << "model"
                               << "308 sw";
        QTest::newRow("engine") << "engine"
                                << "1.6 bluehdi";
        // An upper-casing field would turn this into "1-ABC-234" and fail the comparison.
        QTest::newRow("plate in lower case") << "plate"
                                             << "1-abc-234";
        // Too short for a real VIN and with a space in it, so a check on length or characters
        // would stop it.
        QTest::newRow("vin") << "vin"
                             << "vf3 lb";
        QTest::newRow("ecu") << "ecu"
                             << "edc17c10";
        QTest::newRow("tcu") << "tcu"
                             << "aisin";
    }
    void vehicleTextFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        auto vehicle = std::make_shared<Vehicle>();
        VehicleEditor editor(vehicle);
        auto* edit = editor.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // The editor is not shown here: keyClicks sends the events to the widget it is given.
        QTest::keyClicks(edit, typed);
        QCOMPARE(textOf(*vehicle, field), typed);

        // The notes are a QPlainTextEdit, which the QLineEdit search above cannot find, so they
        // are checked apart from the data rows.
        auto* notes = editor.findChild<QPlainTextEdit*>(QStringLiteral("notes"));
        QTest::keyClicks(notes, QStringLiteral("Cale 3"));
        QCOMPARE(vehicle->notes(), QStringLiteral("Cale 3"));
    }

    // The year shows as plain digits, the others grouped as in fr_BE; an emptied field stores no value, not 0.
    void vehicleNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("year") << "year" << qint64(2019) << "2019";
        // The escape is a narrow no-break space; an ordinary space would not compare equal.
        QTest::newRow("mileage") << "mileage" << qint64(123456) << "123\u202F456";
        QTest::newRow("power") << "stockHP" << qint64(1001) << "1\u202F001";
        QTest::newRow("torque") << "stockNm" << qint64(2500) << "2\u202F500";
    }
    void vehicleNumbers()
    {
        QFETCH(QString, field);
        QFETCH(qint64, value);
        QFETCH(QString, shown);
        auto vehicle = std::make_shared<Vehicle>();
        // All four numbers get the row's value, so one body serves each row; only the field the
        // row names is read back.
        vehicle->setYear(value);
        vehicle->setMileage(value);
        vehicle->setStockHP(value);
        vehicle->setStockNm(value);
        VehicleEditor editor(vehicle);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* number = editor.findChild<IntField*>(field);
        QVERIFY(number);
        QCOMPARE(number->lineEdit()->text(), shown);

        number->lineEdit()->setFocus();
        number->lineEdit()->selectAll();
        QTest::keyClick(number->lineEdit(), Qt::Key_Backspace);
        // Backspace over the selected text must store nullopt, and the 0 typed next must store a
        // real 0. "Not known" and "zero" stay two different values.
        QCOMPARE(numberOf(*vehicle, field), std::nullopt);
        QTest::keyClicks(number->lineEdit(), QStringLiteral("0"));
        QCOMPARE(numberOf(*vehicle, field), std::optional<qint64>(0));
    }

    // A fuel or gearbox from elsewhere that the catalogue does not hold shows no entry and is kept until the user
    // picks one.
    void offCatalogueChoice()
    {
        auto vehicle = std::make_shared<Vehicle>();
        // Two ways to have no entry: a name outside the list, and an empty text.
        vehicle->setFuel(QStringLiteral("Bicarburation"));
        vehicle->setGearbox(QString());
        VehicleEditor editor(vehicle);
        auto* fuel = editor.findChild<QComboBox*>(QStringLiteral("fuel"));
        auto* gearbox = editor.findChild<QComboBox*>(QStringLiteral("gearbox"));
        QCOMPARE(fuel->currentIndex(), -1);
        QCOMPARE(gearbox->currentIndex(), -1);
        // Typing in another field makes the editor write to the record. A box without an entry
        // must not write its own empty text over "Bicarburation" on that occasion.
        QTest::keyClicks(editor.findChild<QLineEdit*>(QStringLiteral("brand")), QStringLiteral("Dacia"));
        QCOMPARE(vehicle->fuel(), QStringLiteral("Bicarburation"));
        QCOMPARE(vehicle->gearbox(), QString());

        // QComboBox emits activated when the user picks an entry, so emitting it stands for the
        // pick without opening the list. Counting from 0, entry 4 of the fuels is "GPL".
        fuel->activated(4);
        QCOMPARE(vehicle->fuel(), QStringLiteral("GPL"));
        gearbox->activated(2);
        QCOMPARE(vehicle->gearbox(), QStringLiteral("DSG / Double embrayage"));
    }

    // A change made elsewhere (a pull, another screen) reaches the fields and the header; the field being typed in
    // keeps what the user has in it, writes only the user's own change and shows the record once left, and a number
    // being typed is not rewritten under the user.
    void followsTheRecord()
    {
        // Declared before the context so that it is destroyed after it: the directory must still
        // be there while the store is in use.
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        auto client = std::make_shared<Client>();
        context->insert(client);
        auto vehicle = std::make_shared<Vehicle>();
        client->appendVehicle(vehicle);

        ClientEditor clientEditor(client);
        clientEditor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clientEditor));
        auto* first = clientEditor.findChild<QLineEdit*>(QStringLiteral("firstName"));
        first->setFocus();
        // Focus arrives with the window's activation, which may take a few turns of the event
        // loop. The checks below mean nothing until the field really has it.
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClicks(first, QStringLiteral("Ann"));
        // The cursor is put after the "A" as a probe: QLineEdit::setText would move it to the end,
        // so a rewrite of the field would show even with the same text.
        first->setCursorPosition(1);
        client->setLastName(QStringLiteral("Lemaire"));
        client->setNotes(QStringLiteral("Rappeler"));
        QCOMPARE(clientEditor.findChild<QLineEdit*>(QStringLiteral("lastName"))->text(), QStringLiteral("Lemaire"));
        QCOMPARE(clientEditor.findChild<QPlainTextEdit*>(QStringLiteral("notes"))->toPlainText(),
            QStringLiteral("Rappeler"));
        QCOMPARE(clientEditor.headerTitle(), QStringLiteral("ANN LEMAIRE"));
        QCOMPARE(first->cursorPosition(), 1);
        // Field and record now differ: the focused field keeps "Ann" while the record and the
        // header go on to "Anne-Sophie".
        client->setFirstName(QStringLiteral("Anne-Sophie"));
        QCOMPARE(first->text(), QStringLiteral("Ann"));
        QCOMPARE(first->cursorPosition(), 1);
        QCOMPARE(clientEditor.headerTitle(), QStringLiteral("ANNE-SOPHIE LEMAIRE"));
        // Only the edit itself is carried over, not the whole field. An "x" inserted at position 1
        // makes "Axnn" of the field's "Ann" and "Axnne-Sophie" of the record's "Anne-Sophie";
        // writing the field as a whole would lose "e-Sophie".
        QTest::keyClicks(first, QStringLiteral("x"));
        QCOMPARE(first->text(), QStringLiteral("Axnn"));
        QCOMPARE(client->firstName(), QStringLiteral("Axnne-Sophie"));
        QCOMPARE(client->notes(), QStringLiteral("Rappeler"));
        auto* last = clientEditor.findChild<QLineEdit*>(QStringLiteral("lastName"));
        // Leaving the field ends its protection: it takes the record's text, and the record itself
        // must not change on the way.
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        QCOMPARE(first->text(), QStringLiteral("Axnne-Sophie"));
        QCOMPARE(client->firstName(), QStringLiteral("Axnne-Sophie"));
        clientEditor.close();

        VehicleEditor vehicleEditor(vehicle);
        vehicleEditor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vehicleEditor));
        auto* mileage = vehicleEditor.findChild<IntField*>(QStringLiteral("mileage"));
        mileage->lineEdit()->setFocus();
        QTest::keyClicks(mileage->lineEdit(), QStringLiteral("12"));
        vehicle->setYear(2021);
        vehicle->setFuel(QStringLiteral("Hybride"));
        vehicle->setBrand(QStringLiteral("Toyota"));
        // The record goes to 99 while the user has "12" in the field. The field must still read
        // "12" below, though year, fuel and brand follow at once.
        vehicle->setMileage(99);
        QCOMPARE(
            vehicleEditor.findChild<IntField*>(QStringLiteral("year"))->lineEdit()->text(), QStringLiteral("2021"));
        QCOMPARE(vehicleEditor.findChild<QComboBox*>(QStringLiteral("fuel"))->currentText(), QStringLiteral("Hybride"));
        QCOMPARE(vehicleEditor.findChild<QLineEdit*>(QStringLiteral("brand"))->text(), QStringLiteral("Toyota"));
        QCOMPARE(vehicleEditor.headerTitle(), QStringLiteral("TOYOTA"));
        QCOMPARE(mileage->lineEdit()->text(), QStringLiteral("12"));
        // The box showed "Hybride" just before, so -1 proves that an unlisted value clears the old
        // entry instead of leaving it on view.
        vehicle->setFuel(QStringLiteral("Vapeur"));
        QCOMPARE(vehicleEditor.findChild<QComboBox*>(QStringLiteral("fuel"))->currentIndex(), -1);
    }

    // "Terminé" closes the sheet and keeps everything, an empty record included.
    void doneKeepsTheRecord()
    {
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        auto client = std::make_shared<Client>();
        context->insert(client);
        ClientEditor editor(client);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.headerTitle(), QStringLiteral("NOUVEAU CLIENT"));
        // Return is sent to the dialog itself, not to a button, so this also checks that the key
        // finishes the sheet.
        QTest::keyClick(&editor, Qt::Key_Return);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(!client->isDeleted());
        // The client was never filled in; a count of 1 shows that closing did not discard it as
        // empty.
        QCOMPARE(context->fetchCount<Client>(), 1);
    }
};

QTEST_MAIN(TestRecordEditors)
#include "tst_RecordEditors.moc"

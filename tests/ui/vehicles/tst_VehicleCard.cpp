#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "vehicles/VehicleCard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

QString labelText(const QWidget& card, const QString& name)
{
    const auto* label = card.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

QStringList rowTexts(const QWidget& card, const QString& name)
{
    QStringList texts;
    if (const auto* row = card.findChild<QWidget*>(name))
        for (const QLabel* label : row->findChildren<QLabel*>())
            texts << label->text();
    return texts;
}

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
        QTest::newRow("no year") << QStringLiteral("2.0 TDI") << std::optional<qint64>() << QStringLiteral("Diesel")
                                 << QStringLiteral("DSG") << QStringLiteral("2.0 TDI · Diesel · DSG");
        QTest::newRow("year without grouping")
            << QString() << std::optional<qint64>(12345) << QString() << QString() << QStringLiteral("12345");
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

    // The mileage follows the system's number format, not the application's fixed Belgian one.
    void mileageInTheSystemLocale()
    {
        QCOMPARE(VehicleCard::mileageText(123456, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("123,456 km"));
        QCOMPARE(
            VehicleCard::mileageText(123456, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("123.456 km"));
        QCOMPARE(VehicleCard::mileageText(std::nullopt), QString());
    }

    void newVehicleWithItsDefaults()
    {
        auto vehicle = std::make_shared<Vehicle>();
        VehicleCard card({}, vehicle, {});
        QCOMPARE(labelText(card, QStringLiteral("vehicleName")), QStringLiteral("Nouveau véhicule"));
        QVERIFY(!card.findChild<QLabel*>(QStringLiteral("plateBadge")));
        QCOMPARE(labelText(card, QStringLiteral("technicalLine")), QStringLiteral("Diesel · Manuelle"));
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
        vehicle->setPlate(QStringLiteral("1-abc-23x"));
        vehicle->appendJob(std::make_shared<Job>());
        vehicle->appendJob(std::make_shared<Job>());
        QStringList called;
        VehicleCard card({}, vehicle,
            {[&] { called << QStringLiteral("edit"); }, [&] { called << QStringLiteral("delete"); },
                [&] { called << QStringLiteral("job"); }});
        QCOMPARE(labelText(card, QStringLiteral("plateBadge")), QStringLiteral("1-ABC-23X"));
        QCOMPARE(labelText(card, QStringLiteral("jobsHeading")), QStringLiteral("INTERVENTIONS (2)"));
        for (const QString& name :
            {QStringLiteral("editVehicle"), QStringLiteral("deleteVehicle"), QStringLiteral("newJob")})
            card.findChild<QAbstractButton*>(name)->click();
        QCOMPARE(called, (QStringList{QStringLiteral("edit"), QStringLiteral("delete"), QStringLiteral("job")}));
    }
};

QTEST_MAIN(tst_VehicleCard)
#include "tst_VehicleCard.moc"

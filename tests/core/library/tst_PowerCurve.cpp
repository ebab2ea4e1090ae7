/*
 * Checks the estimated power and torque curves drawn from four figures: stock and tuned power,
 * stock and tuned torque. The fuel selects a profile, which sets the range of engine speeds and
 * the shape; each curve is then scaled so that its peaks meet the given figures. Curves can be
 * made from plain figures or from a job, which takes the stock figures and the fuel from its
 * vehicle, and both ways must give the same points. If a needed figure is missing or not positive,
 * there is no curve at all.
 */
#include "library/PowerCurve.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QTest>

#include <cmath>
#include <optional>

namespace {

// The defaults are a complete, valid set, so a test names only the values it changes.
PowerCurve::Figures figures(const QString& fuel, std::optional<int> stockHP = 184, std::optional<int> stockNm = 380,
    std::optional<int> tunedHP = 225, std::optional<int> tunedNm = 450)
{
    return {fuel, stockHP, stockNm, tunedHP, tunedNm};
}

} // namespace

class TestPowerCurve : public QObject {
    Q_OBJECT

private slots:
    void dieselGolf()
    {
        const std::optional<PowerCurve> curve = PowerCurve::make(figures(QStringLiteral("Diesel")));
        QVERIFY(curve.has_value());
        QCOMPARE(curve->minRPM, 1400);
        QCOMPARE(curve->maxRPM, 4300);
        QCOMPARE(curve->stockHP, 184);
        QCOMPARE(curve->stockNm, 380);
        QCOMPARE(curve->tunedHP, 225);
        QCOMPARE(curve->tunedNm, 450);
        // One point every 100 rpm with both ends included: (4300 - 1400) / 100 + 1 = 30.
        QCOMPARE(curve->stock.size(), 30);
        QCOMPARE(curve->tuned.size(), 30);
        for (qsizetype i = 0; i < curve->stock.size(); ++i) {
            // Stock and tuned points share their speeds, so the same index can be compared between
            // the two curves.
            QCOMPARE(curve->stock[i].rpm, 1400 + 100 * int(i));
            QCOMPARE(curve->tuned[i].rpm, curve->stock[i].rpm);
        }

        const PowerCurve::Peaks stock = PowerCurve::peaks(curve->stock);
        QCOMPARE(stock.peakTorqueRPM, 2400);
        QCOMPARE(stock.peakTorqueNm, 380.0); // exactly: the largest shape value is divided by itself
        QCOMPARE(stock.peakPowerRPM, 3200);
        // Power is compared with a tolerance, as its scaling may leave a rounding error, whereas
        // the torque peak above must be exact.
        QVERIFY(std::abs(stock.peakPowerHP - 184.0) < 1e-9);

        const PowerCurve::Peaks tuned = PowerCurve::peaks(curve->tuned);
        QCOMPARE(tuned.peakTorqueRPM, 2600);
        QCOMPARE(tuned.peakTorqueNm, 450.0);
        QCOMPARE(tuned.peakPowerRPM, 3400);
        QVERIFY(std::abs(tuned.peakPowerHP - 225.0) < 1e-9);

        // Torque rises to its peak, then falls; the tuned curve lies above the stock one at the peak.
        QVERIFY(curve->stock.first().torqueNm < 0.6 * 380);
        QVERIFY(curve->stock.last().torqueNm < 0.5 * 380);
        // Index 12 is 1400 + 12 × 100 = 2600 rpm, the speed of the tuned torque peak.
        QVERIFY(curve->tuned[12].torqueNm > curve->stock[12].torqueNm);
    }

    void profiles_data()
    {
        QTest::addColumn<QString>("fuel");
        QTest::addColumn<int>("minRPM");
        QTest::addColumn<int>("maxRPM");
        QTest::addColumn<int>("points");
        QTest::newRow("diesel") << "Diesel" << 1400 << 4300 << 30;
        // The count follows from the range: (12000 - 500) / 100 + 1 = 116 here, and (6800 - 1500)
        // / 100 + 1 = 54 for the petrol rows.
        QTest::newRow("electric") << "Électrique" << 500 << 12000 << 116;
        QTest::newRow("petrol") << "Essence" << 1500 << 6800 << 54;
        QTest::newRow("hybrid") << "Hybride" << 1500 << 6800 << 54;
        // The fuel is matched with its exact case. A text that is not recognised is no error: it
        // gets the same range as petrol.
        QTest::newRow("lower case diesel") << "diesel" << 1500 << 6800 << 54;
        QTest::newRow("free text") << "Hydrogène" << 1500 << 6800 << 54;
    }

    void profiles()
    {
        QFETCH(QString, fuel);
        QFETCH(int, minRPM);
        QFETCH(int, maxRPM);
        QFETCH(int, points);
        const std::optional<PowerCurve> curve = PowerCurve::make(figures(fuel));
        QVERIFY(curve.has_value());
        QCOMPARE(curve->minRPM, minRPM);
        QCOMPARE(curve->maxRPM, maxRPM);
        QCOMPARE(curve->stock.size(), points);
        QCOMPARE(curve->stock.first().rpm, minRPM);
        QCOMPARE(curve->tuned.last().rpm, maxRPM);
        // The sum joins the two lists, so every point of both curves is checked. A division by
        // zero in the shape would show up here as an infinite or undefined value.
        for (const CurvePoint& point : curve->stock + curve->tuned)
            QVERIFY(std::isfinite(point.powerHP) && std::isfinite(point.torqueNm) && point.torqueNm > 0);
    }

    // Full torque from the lowest speed: no rise, and the infinite fade centre makes no fade.
    void electricTorqueIsFullAtFirst()
    {
        const std::optional<PowerCurve> curve = PowerCurve::make(figures(QStringLiteral("Électrique")));
        QVERIFY(curve.has_value());
        const PowerCurve::Peaks peaks = PowerCurve::peaks(curve->stock);
        // With full torque from the start, several speeds can share the highest value; the first
        // of them is reported, which is the lowest speed.
        QCOMPARE(peaks.peakTorqueRPM, 500);
        QCOMPARE(peaks.peakTorqueNm, 380.0);
        QVERIFY(std::abs(peaks.peakPowerHP - 184.0) < 1e-9);
    }

    void missingOrNonPositiveFigures_data()
    {
        QTest::addColumn<std::optional<int>>("stockHP");
        QTest::addColumn<std::optional<int>>("stockNm");
        QTest::addColumn<std::optional<int>>("tunedHP");
        QTest::addColumn<std::optional<int>>("tunedNm");
        // A typed empty optional, because Qt Test requires the value's type to match the column's;
        // std::nullopt has a type of its own.
        const std::optional<int> none;
        QTest::newRow("no tuned figures") << std::optional(184) << std::optional(380) << none << none;
        QTest::newRow("no stock power") << none << std::optional(380) << std::optional(225) << std::optional(450);
        // Zero and negative values are treated like missing ones: one bad figure among four is
        // enough to get no curve.
        QTest::newRow("zero tuned torque")
            << std::optional(184) << std::optional(380) << std::optional(225) << std::optional(0);
        QTest::newRow("negative stock torque")
            << std::optional(184) << std::optional(-380) << std::optional(225) << std::optional(450);
    }

    void missingOrNonPositiveFigures()
    {
        QFETCH(std::optional<int>, stockHP);
        QFETCH(std::optional<int>, stockNm);
        QFETCH(std::optional<int>, tunedHP);
        QFETCH(std::optional<int>, tunedNm);
        QVERIFY(!PowerCurve::make(figures(QStringLiteral("Diesel"), stockHP, stockNm, tunedHP, tunedNm)).has_value());
    }

    // The job's own figures and its vehicle's, whatever else the job holds; nothing without a vehicle.
    void curvesOfAJob_data()
    {
        // Only one vehicle figure and one job figure vary; the stock torque of 380 and the tuned
        // power of 225 are fixed in the test body.
        QTest::addColumn<bool>("hasVehicle");
        QTest::addColumn<QString>("fuel");
        QTest::addColumn<std::optional<qint64>>("stockHP");
        QTest::addColumn<std::optional<qint64>>("tunedNm");
        QTest::addColumn<bool>("expected");
        const std::optional<qint64> none;
        QTest::newRow("diesel") << true << "Diesel" << std::optional<qint64>(184) << std::optional<qint64>(450) << true;
        QTest::newRow("electric") << true << "Électrique" << std::optional<qint64>(150) << std::optional<qint64>(310)
                                  << true;
        // 5000000000 is above 2147483647, the largest 32-bit signed value, so narrowing it to an
        // int on the way would change the figure and fail the comparison with stockHP.
        QTest::newRow("beyond 32 bits") << true << "Essence" << std::optional<qint64>(5000000000)
                                        << std::optional<qint64>(450) << true;
        QTest::newRow("no vehicle") << false << "Diesel" << std::optional<qint64>(184) << std::optional<qint64>(450)
                                    << false;
        QTest::newRow("no stock power") << true << "Diesel" << none << std::optional<qint64>(450) << false;
        QTest::newRow("no tuned torque") << true << "Diesel" << std::optional<qint64>(184) << none << false;
        QTest::newRow("zero tuned torque")
            << true << "Diesel" << std::optional<qint64>(184) << std::optional<qint64>(0) << false;
    }

    void curvesOfAJob()
    {
        QFETCH(bool, hasVehicle);
        QFETCH(QString, fuel);
        QFETCH(std::optional<qint64>, stockHP);
        QFETCH(std::optional<qint64>, tunedNm);
        QFETCH(bool, expected);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setFuel(fuel);
        vehicle->setStockHP(stockHP);
        vehicle->setStockNm(380);
        auto job = std::make_shared<Job>();
        job->setTunedHP(225);
        job->setTunedNm(tunedNm);
        // Without this link the job still has its tuned figures, but no way to reach the fuel and
        // the stock ones.
        if (hasVehicle)
            vehicle->appendJob(job);

        const std::optional<PowerCurve> curve = PowerCurve::make(*job);
        QCOMPARE(curve.has_value(), expected);
        if (!expected)
            return;
        // The same figures given directly serve as the reference, so the job's curves are compared
        // point by point without repeating the formula here.
        const std::optional<PowerCurve> same
            = PowerCurve::make(PowerCurve::Figures{fuel, stockHP, qint64(380), qint64(225), tunedNm});
        QVERIFY(same.has_value());
        QCOMPARE(curve->stock, same->stock);
        QCOMPARE(curve->tuned, same->tuned);
        QCOMPARE(curve->stockHP, *stockHP);
        QCOMPARE(curve->tunedNm, *tunedNm);
        QCOMPARE(curve->minRPM, PowerCurve::Profile::forFuel(fuel).minRPM);
        const PowerCurve::Peaks stock = PowerCurve::peaks(curve->stock);
        // The tolerance is relative because the figures differ so much in size: 0.000184 for 184,
        // but 5000 for 5000000000, where neighbouring doubles are already about 0.000001 apart.
        QVERIFY(std::abs(stock.peakPowerHP - double(*stockHP)) < 1e-6 * double(*stockHP));
    }

    void peaksOfShortLists()
    {
        // An empty list is valid and gives default peaks.
        QCOMPARE(PowerCurve::peaks({}), PowerCurve::Peaks{});
        // Each point is speed, power, torque. Power is 100 at both 1000 and 1100 rpm, torque 250
        // at both 1100 and 1200: the first point with the highest value wins, and the two peaks
        // are found independently of each other.
        const PowerCurve::Peaks tie = PowerCurve::peaks({{1000, 100, 200}, {1100, 100, 250}, {1200, 90, 250}});
        QCOMPARE(tie.peakPowerRPM, 1000);
        QCOMPARE(tie.peakPowerHP, 100.0);
        QCOMPARE(tie.peakTorqueRPM, 1100);
        QCOMPARE(tie.peakTorqueNm, 250.0);
    }
};

QTEST_GUILESS_MAIN(TestPowerCurve)
#include "tst_PowerCurve.moc"

/*
 * Makes stock and tuned curves from four recorded figures and a fuel name. A job is first reduced
 * to plain figures; these are checked, the fuel selects a profile, and points() samples both
 * shapes over the same engine speeds and scales them to the recorded peaks. The figures set only
 * the heights of the curves, while the fuel sets their form. peaks() stands apart and reads the
 * maxima back from a finished series.
 */
#include "PowerCurve.h"

#include "model/Job.h"
#include "model/Vehicle.h"

#include <cmath>
#include <limits>

namespace {

// The profiles' ranges are whole multiples of this step, so sampling ends exactly on maxRPM:
// Diesel, from 1400 to 4300, gives 30 points.
constexpr int rpmStep = 100;

// The operations run in this exact order so that every build gives the same curves to the last bit.
double shapeAt(const PowerCurve::Shape& shape, double r)
{
    // Each exponential feeds a logistic term 1 / (e + 1) that climbs from 0 to 1 and is one half
    // at its centre. With the Diesel stock floor of 0.35, the rise at 1750 rpm is 0.5 * 0.65 +
    // 0.35 = 0.675.
    const double o = std::exp(-(r - shape.riseCenter) / shape.riseWidth);
    const double t = std::exp(-(r - shape.fallCenter) / shape.fallWidth);
    const double u = std::exp((r - shape.fadeCenter) / -140.0);
    const double rise = (1.0 / (o + 1.0)) * (1.0 - shape.floor) + shape.floor;
    const double fall = 1.0 - (1.0 / (t + 1.0)) * shape.fallDepth;
    const double fade = (1.0 / (u + 1.0)) * (-0.3) + 1.0;
    return fade * (fall * rise);
}

QList<CurvePoint> points(
    const PowerCurve::Profile& profile, const PowerCurve::Shape& shape, qint64 peakHP, qint64 peakNm)
{
    QList<int> speeds;
    for (int r = profile.minRPM; r <= profile.maxRPM; r += rpmStep)
        speeds.append(r);

    QList<double> torque;
    torque.reserve(speeds.size());
    double largestShape = 0;
    for (const int r : speeds) {
        torque.append(shapeAt(shape, r));
        largestShape = std::max(largestShape, torque.last());
    }
    if (speeds.isEmpty())
        largestShape = 1;

    QList<double> power;
    power.reserve(speeds.size());
    double largestPower = 0;
    for (qsizetype i = 0; i < speeds.size(); ++i) {
        // The largest sample becomes exactly 1 and so reaches peakNm once scaled. Power needs no
        // unit factor here, because it is divided by its own largest value below.
        torque[i] = torque[i] / largestShape;
        power.append(speeds[i] * torque[i]);
        largestPower = std::max(largestPower, power.last());
    }
    if (speeds.isEmpty())
        largestPower = 1;

    QList<CurvePoint> result;
    result.reserve(speeds.size());
    for (qsizetype i = 0; i < speeds.size(); ++i)
        result.append(CurvePoint{speeds[i], (power[i] * double(peakHP)) / largestPower, torque[i] * double(peakNm)});
    return result;
}

} // namespace

PowerCurve::Profile PowerCurve::Profile::forFuel(const QString& fuel)
{
    // The match is exact, accents and case included. The braces fill Profile and Shape by
    // position, so reordering their fields would silently shift these numbers.
    if (fuel == QStringLiteral("Diesel"))
        return {1400, 4300, {0.35, 1750, 160, 3500, 360, 0.45, 4050}, {0.32, 1850, 170, 3650, 380, 0.42, 4100}};
    if (fuel == QStringLiteral("Électrique")) {
        // An infinite centre makes u infinite and its logistic term 0, so the fade stays at 1. The
        // floor of 1.0 likewise cancels the rise.
        constexpr double never = std::numeric_limits<double>::infinity();
        return {500, 12000, {1.0, 0, 1, 6000, 1500, 0.75, never}, {1.0, 0, 1, 6400, 1500, 0.72, never}};
    }
    return {1500, 6800, {0.40, 1900, 220, 5500, 520, 0.45, 6400}, {0.38, 2100, 230, 5750, 540, 0.42, 6450}};
}

std::optional<PowerCurve> PowerCurve::make(const Figures& figures)
{
    const auto positive = [](const std::optional<qint64>& value) { return value.has_value() && *value > 0; };
    if (!positive(figures.stockHP) || !positive(figures.stockNm) || !positive(figures.tunedHP)
        || !positive(figures.tunedNm))
        return std::nullopt;

    // All four optionals hold a value from here on, which the dereferences below rely on.
    const Profile profile = Profile::forFuel(figures.fuel);
    PowerCurve curve;
    curve.stock = points(profile, profile.stock, *figures.stockHP, *figures.stockNm);
    curve.tuned = points(profile, profile.tuned, *figures.tunedHP, *figures.tunedNm);
    curve.stockHP = *figures.stockHP;
    curve.stockNm = *figures.stockNm;
    curve.tunedHP = *figures.tunedHP;
    curve.tunedNm = *figures.tunedNm;
    curve.maxRPM = profile.maxRPM;
    curve.minRPM = profile.minRPM;
    return curve;
}

std::optional<PowerCurve> PowerCurve::make(const Job& job)
{
    const std::shared_ptr<Vehicle> vehicle = job.vehicle();
    if (!vehicle)
        return std::nullopt;
    return make(Figures{vehicle->fuel(), vehicle->stockHP(), vehicle->stockNm(), job.tunedHP(), job.tunedNm()});
}

PowerCurve::Peaks PowerCurve::peaks(const QList<CurvePoint>& points)
{
    Peaks result;
    if (points.isEmpty())
        return result;
    // Starting from the first point, not from zeros, gives a real engine speed even when no value
    // is above 0. The strict comparisons below then keep the earlier point on a tie.
    result = {points.first().rpm, points.first().powerHP, points.first().rpm, points.first().torqueNm};
    for (const CurvePoint& point : points) {
        if (point.powerHP > result.peakPowerHP) {
            result.peakPowerRPM = point.rpm;
            result.peakPowerHP = point.powerHP;
        }
        if (point.torqueNm > result.peakTorqueNm) {
            result.peakTorqueRPM = point.rpm;
            result.peakTorqueNm = point.torqueNm;
        }
    }
    return result;
}

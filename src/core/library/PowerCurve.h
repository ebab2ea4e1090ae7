#pragma once

#include <QList>
#include <QString>

#include <optional>

class Job;

// One point of a power curve. Its identity in lists and charts is its engine speed.
struct CurvePoint {
    int rpm = 0;
    double powerHP = 0; // metric horsepower (ch)
    double torqueNm = 0;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// Synthetic stock and tuned curves of a job, from its four recorded figures: a fixed torque shape per fuel, scaled
// so that the torque curve peaks at the recorded torque and the power curve at the recorded power.
struct PowerCurve {
    // Seven parameters of a torque shape over engine speed.
    struct Shape {
        double floor; // torque fraction before the rise
        double riseCenter; // rpm at the middle of the rise
        double riseWidth;
        double fallCenter;
        double fallWidth;
        double fallDepth; // fraction of torque lost by the fall
        double fadeCenter; // rpm at which the final fade is half done
    };

    // The fixed data of one fuel: "Diesel", "Électrique", or any other text.
    struct Profile {
        int minRPM;
        int maxRPM;
        Shape stock;
        Shape tuned;
        static Profile forFuel(const QString& fuel);
    };

    struct Peaks {
        int peakPowerRPM = 0;
        double peakPowerHP = 0;
        int peakTorqueRPM = 0;
        double peakTorqueNm = 0;
        friend bool operator==(const Peaks&, const Peaks&) = default;
    };

    // The vehicle's fuel and stock figures and the job's tuned figures.
    struct Figures {
        QString fuel;
        std::optional<qint64> stockHP;
        std::optional<qint64> stockNm;
        std::optional<qint64> tunedHP;
        std::optional<qint64> tunedNm;
    };

    QList<CurvePoint> stock; // in increasing engine speed
    QList<CurvePoint> tuned; // over the same engine speeds
    qint64 stockHP = 0;
    qint64 stockNm = 0;
    qint64 tunedHP = 0;
    qint64 tunedNm = 0;
    int maxRPM = 0;
    int minRPM = 0;

    // The curves, or nothing unless all four figures are there and greater than 0.
    static std::optional<PowerCurve> make(const Figures& figures);
    // The curves of a job: its vehicle's fuel and stock figures, its own tuned figures. Nothing without a vehicle.
    static std::optional<PowerCurve> make(const Job& job);

    // The maxima of a series; on a tie the lower engine speed wins. An empty series gives zeros.
    static Peaks peaks(const QList<CurvePoint>& points);

    friend bool operator==(const PowerCurve&, const PowerCurve&) = default;
};

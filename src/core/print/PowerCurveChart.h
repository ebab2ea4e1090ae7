#pragma once

#include "DisplayList.h"

#include "library/PowerCurve.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>

#include <utility>

// The power and torque curves of a job, stock and tuned, in one plot: engine speed across, power on a scale at the
// left, torque on a scale at the right, the torque curves mapped onto the power scale so that both scales share
// their nine ticks. Drawn the same way on a printed sheet and on screen.
struct PowerCurveChart {
    // Eight equal intervals from low to low + 8 × step.
    struct Scale {
        double low = 0;
        double step = 0;
        friend bool operator==(const Scale&, const Scale&) = default;
    };

    PowerCurve curve;
    QColor ink;
    QColor accent;
    QColor grid;
    QImage watermark; // null for none
    bool wordmarkWatermark = false; // without a watermark image, the product wordmark in its place
    QColor background = Qt::white; // behind the legend

    static Scale axis(double low, double high);

    Scale powerAxis() const;
    Scale torqueAxis() const;
    // The nine ticks of the power scale.
    QList<double> yTicks() const;
    // 200 rpm up to 6000 rpm of maxRPM, 500 above.
    int rpmStep() const;
    // From minRPM to maxRPM rounded up to the step.
    std::pair<int, int> rpmDomain() const;
    // minRPM, minRPM + step… up to the end of the domain.
    QList<int> rpmMarks() const;
    // The torque at a height of the power scale, rounded to a whole number.
    int torqueLabel(double y) const;
    // The height of a point on the power scale: its power, or its torque mapped onto the power scale.
    double plottedHeight(const CurvePoint& point, bool torque) const;

    void draw(DisplayList& list, const QRectF& rect) const;
};

#pragma once

#include "DisplayList.h"
#include "Layout.h"
#include "PageView.h"

#include "library/PowerCurve.h"

#include <QColor>
#include <QString>

#include <memory>

class Job;

// The one-page power-curve sheet for a client: the vehicle, the chart of its stock and tuned curves, the peak
// figures of both states and the gain.
class PowerCurveSheet {
public:
    PowerCurveSheet(std::shared_ptr<const Job> job, PowerCurve curve, QColor ink, QColor grey);

    // The colours every caller passes.
    static PowerCurveSheet standard(std::shared_ptr<const Job> job, PowerCurve curve);

    DisplayList draw(const QSizeF& size) const;
    PageView view() const;

    // One decimal in Belgian French, ties to even: 150 → "150,0".
    static QString decimal(double value);
    // "+27 %": part of base in whole percent, halves away from zero; empty when base is below 1. A loss shows its
    // own minus sign.
    static QString percent(qint64 part, qint64 base);

private:
    Layout::NodePtr body() const;
    Layout::NodePtr header() const;
    Layout::NodePtr vehicleInfo() const;
    Layout::NodePtr infoLine(const QString& label, const std::optional<QString>& value) const;
    Layout::NodePtr peaksBox(const QString& title, const QColor& color, const PowerCurve::Peaks& peaks) const;
    Layout::NodePtr gainBox() const;
    Layout::NodePtr footer() const;

    Layout::TextStyle style(double size, QFont::Weight weight = PrintFont::regular, QColor color = {}) const;

    std::shared_ptr<const Job> m_job;
    PowerCurve m_curve;
    QColor m_ink;
    QColor m_grey;
};

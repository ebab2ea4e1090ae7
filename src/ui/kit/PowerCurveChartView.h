#pragma once

#include "print/PowerCurveChart.h"

#include <QWidget>

// The power-curve chart on screen, drawn by the same painter as the printed sheet with the colours its creator
// gives.
class PowerCurveChartView : public QWidget {
    Q_OBJECT

public:
    explicit PowerCurveChartView(PowerCurveChart chart, QWidget* parent = nullptr);

    const PowerCurveChart& chart() const { return m_chart; }
    void setChart(const PowerCurveChart& chart);

    QSize sizeHint() const override { return {520, 320}; }
    QSize minimumSizeHint() const override { return {260, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PowerCurveChart m_chart;
};

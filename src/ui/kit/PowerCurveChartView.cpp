/*
 * Holds its own copy of the chart and, at each paint, has it draw into a new display list of the
 * widget's size, then plays that list through an antialiased painter.
 */
#include "PowerCurveChartView.h"

#include <QPainter>

PowerCurveChartView::PowerCurveChartView(PowerCurveChart chart, QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart))
{
}

void PowerCurveChartView::setChart(const PowerCurveChart& chart)
{
    m_chart = chart;
    update();
}

void PowerCurveChartView::paintEvent(QPaintEvent*)
{
    DisplayList list;
    list.size = size();
    m_chart.draw(list, QRectF(rect()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    list.paint(painter);
}

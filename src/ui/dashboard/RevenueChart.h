#pragma once

#include "queries/DashboardStatistics.h"

#include <QList>
#include <QWidget>

// The revenue of the last twelve months: for each month a bar of the paid amount with the unpaid one stacked on
// it, the months' abbreviated names under them and euro amounts on the grid lines.
class RevenueChart : public QWidget {
    Q_OBJECT

public:
    explicit RevenueChart(QWidget* parent = nullptr);

    void setMonths(const QList<DashboardStatistics::MonthRevenue>& months);
    const QList<DashboardStatistics::MonthRevenue>& months() const { return m_months; }

    // The month's abbreviated name in Belgian French ("janv."), without the year.
    static QString monthLabel(const QDateTime& month);
    // The grid values from 0 up to the first one at or above the top: round steps of 1, 2, 2.5 or 5 times a power
    // of ten, at most six lines; 0 and 1 for an empty chart.
    static QList<double> gridValues(double top);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DashboardStatistics::MonthRevenue> m_months;
};

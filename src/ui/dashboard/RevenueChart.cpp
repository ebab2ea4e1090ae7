/*
 * Draws a stacked bar chart whose only state is the month list: setMonths stores it and asks for a
 * repaint, and each paint works out the scale, the axis width and the bars anew. The grid comes
 * first, because its last value is the scale by which both the lines and the bars are placed.
 */
#include "RevenueChart.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "platform/Format.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

RevenueChart::RevenueChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("revenueChart"));
    setMinimumHeight(200);
    Theme::repaintOnChange(this);
}

void RevenueChart::setMonths(const QList<DashboardStatistics::MonthRevenue>& months)
{
    // Only a repaint: the chart's size does not depend on its figures.
    if (months == m_months)
        return;
    m_months = months;
    update();
}

QString RevenueChart::monthLabel(const QDateTime& month)
{
    return QLocale(QLocale::French, QLocale::Belgium).toString(month.date(), QStringLiteral("MMM"));
}

QList<double> RevenueChart::gridValues(double top)
{
    // Written as a negation so that NaN ends here too; the logarithm below needs a positive
    // number.
    if (!(top > 0))
        return {0, 1};
    // For a top of 1234, rough is 246.8 and power 100; 100 and 200 are too small, so the step is
    // 250 and the values run from 0 to 1250.
    const double rough = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    QList<double> values{0};
    // Each value is a multiple of the step, not a running sum, so rounding errors don't build up.
    while (values.last() < top)
        values.append(values.size() * step);
    return values;
}

QSize RevenueChart::sizeHint() const
{
    return QSize(600, 200);
}

void RevenueChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    double top = 0;
    for (const auto& month : m_months)
        top = std::max(top, month.paid + std::max(0.0, month.unpaid));
    const QList<double> grid = gridValues(top);
    const double scaleTop = grid.last();

    const QFont font = Fonts::font(10);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double axisWidth = 0;
    for (const double value : grid)
        axisWidth = std::max(axisWidth, metrics.horizontalAdvance(Format::euro(value)));
    // Half a text line stays free above, as the top label is centred on its grid line, and one and
    // a half below for the month names.
    const QRectF plot(0, metrics.height() / 2, width() - axisWidth - 8, height() - metrics.height() * 2);

    for (const double value : grid) {
        const double y = plot.bottom() - plot.height() * value / scaleTop;
        painter.setPen(QPen(Theme::border(), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Theme::textSecondary());
        painter.drawText(QRectF(plot.right() + 8, y - metrics.height() / 2, axisWidth, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, Format::euro(value));
    }
    // An empty chart keeps its grid, and the division by the number of months is not reached.
    if (m_months.isEmpty())
        return;
    const double slot = plot.width() / m_months.size();
    const double barWidth = slot * 0.6;
    for (qsizetype i = 0; i < m_months.size(); ++i) {
        const auto& month = m_months.at(i);
        const double x = plot.left() + slot * i + (slot - barWidth) / 2;
        double base = plot.bottom();
        // Each call lifts base by the height it drew, so the paid part must come first. With a
        // plot 100 high and a scale of 1250, 500 paid takes the lowest 40 and 250 unpaid the next
        // 20.
        const auto bar = [&](double amount, const QColor& colour) {
            if (!(amount > 0))
                return;
            const double h = plot.height() * amount / scaleTop;
            QPainterPath path;
            path.addRoundedRect(QRectF(x, base - h, barWidth, h), 3, 3);
            painter.fillPath(path, colour);
            base -= h;
        };
        bar(month.paid, Theme::accent());
        bar(month.unpaid, Theme::withOpacity(Theme::accent(), 0.35));
        painter.setPen(Theme::textSecondary());
        painter.drawText(QRectF(plot.left() + slot * i, plot.bottom() + 4, slot, metrics.height()), Qt::AlignCenter,
            monthLabel(month.month));
    }
}

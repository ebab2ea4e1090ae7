/*
 * Chooses round scales for a power curve and draws the plot into a display list. Power values are
 * the common vertical unit: torque is converted into them by plottedHeight, and torqueLabel
 * converts back for the right-hand labels. No scale is stored; each call derives it again from the
 * curve, so a changed curve needs no refresh. When drawing, plotIn first reserves room for the
 * labels, then the layers are added from the watermark up to the legend.
 */
#include "PowerCurveChart.h"

#include "Layout.h"
#include "PrintFont.h"
#include "WordmarkDrawing.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One line of the plot: tuned picks its colour, torque picks its width and whether the points go
// through the torque scale.
struct Series {
    QString id;
    bool tuned;
    bool torque;
    QList<CurvePoint> points;
};

QString integerText(double value)
{
    return QString::number(qint64(std::round(value)));
}

// A smooth line through every point in order (Catmull-Rom, drawn as cubic Bézier segments).
QPainterPath spline(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    // Each segment runs from p1 to p2, with control points taken from the neighbours on both
    // sides. At either end the missing neighbour is replaced by the end point itself. For x values
    // 0, 6, 12 the first segment has its controls at 0 + 6/6 = 1 and 6 - 12/6 = 4. A single point
    // gives a move and no segment.
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF p0 = points[std::max<qsizetype>(0, i - 1)];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p3 = points[std::min(points.size() - 1, i + 2)];
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    return path;
}

// Places text so that the side or centre named by the alignment falls on the anchor; without a
// matching flag the anchor is the left or top edge. The rotation, in degrees, turns the text
// around that same anchor.
void addText(DisplayList& list, const QString& text, const QFont& font, const QColor& color, const QPointF& anchor,
    Qt::Alignment alignment, double rotation = 0)
{
    const QFontMetricsF metrics(font, PrintFont::measureDevice());
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    double x = anchor.x();
    if (alignment & Qt::AlignHCenter)
        x -= width / 2;
    else if (alignment & Qt::AlignRight)
        x -= width;
    double y = anchor.y();
    if (alignment & Qt::AlignVCenter)
        y -= height / 2;
    else if (alignment & Qt::AlignBottom)
        y -= height;
    // Noted before the text is added, so that the transform starts at this text and leaves earlier
    // items alone. The transform is read from right to left: move the anchor to the origin, turn,
    // move back.
    const qsizetype first = list.items.size();
    list.addText(QRectF(x, y, width, height), text, font, color, metrics.ascent());
    if (rotation != 0)
        list.transformFrom(
            first, QTransform().translate(anchor.x(), anchor.y()).rotate(rotation).translate(-anchor.x(), -anchor.y()));
}

constexpr double tickLength = 4;
constexpr double gapToLabel = 3;

// The metrics are built from the two fonts, so the fonts must stay declared before them. Measuring
// uses the same device as addText, which keeps the reserved room and the drawn text in step.
struct ChartFonts {
    QFont label = PrintFont::font(7, PrintFont::medium);
    QFont title = PrintFont::font(8, PrintFont::semibold);
    QFontMetricsF labels{label, PrintFont::measureDevice()};
    QFontMetricsF titles{title, PrintFont::measureDevice()};
};

// The plotting area inside the axis labels and titles, and where engine speeds and heights of the power scale fall
// in it.
struct Plot {
    QRectF area;
    int rpmLow = 0;
    double rpmSpan = 1;
    PowerCurveChart::Scale power;

    double x(double rpm) const { return area.left() + (rpm - rpmLow) / rpmSpan * area.width(); }
    // The scale's low value lies on the bottom edge and low + 8 × step on the top one. With low 80
    // and step 20, a value of 160 falls halfway up. Values outside the scale are not clamped.
    double y(double value) const { return area.bottom() - (value - power.low) / (8 * power.step) * area.height(); }
};

// The room left in rect once the widest tick labels and the axis titles are set around it; none when nothing is
// left.
std::optional<Plot> plotIn(const PowerCurveChart& chart, const QRectF& rect, const ChartFonts& fonts)
{
    double leftLabels = 0;
    double rightLabels = 0;
    for (const double tick : chart.yTicks()) {
        leftLabels = std::max(leftLabels, fonts.labels.horizontalAdvance(integerText(tick)));
        rightLabels = std::max(rightLabels, fonts.labels.horizontalAdvance(QString::number(chart.torqueLabel(tick))));
    }
    // The side titles are turned by a quarter, so their height, not their width, takes up
    // horizontal room.
    const double left = fonts.titles.height() + 4 + leftLabels + gapToLabel;
    const double right = fonts.titles.height() + 4 + rightLabels + gapToLabel;
    const double bottom = tickLength + fonts.labels.height() + 4 + fonts.titles.height();
    // The label of the highest tick is centred on the plot's top edge, so half of it stands above
    // the plot.
    const double top = fonts.labels.height() / 2;
    const QRectF area = rect.adjusted(left, top, -right, -bottom);
    if (area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    const auto [rpmLow, rpmHigh] = chart.rpmDomain();
    // The span is at least 1 because Plot::x divides by it, and a curve with a single engine speed
    // would otherwise give zero.
    return Plot{area, rpmLow, double(std::max(1, rpmHigh - rpmLow)), chart.powerAxis()};
}

// The watermark image, or else the wordmark, faint in the middle of the plot.
void drawWatermark(const PowerCurveChart& chart, DisplayList& list, const QRectF& plot)
{
    const QImage& watermark = chart.watermark;
    const QRectF room = plot.adjusted(40, 40, -40, -40);
    if (!watermark.isNull() && watermark.width() > 0 && watermark.height() > 0) {
        if (room.width() > 0 && room.height() > 0) {
            // The smaller of the two ratios keeps the image's proportions and fits it into the
            // room on both sides.
            const double scale = std::min(room.width() / watermark.width(), room.height() / watermark.height());
            QRectF box(0, 0, watermark.width() * scale, watermark.height() * scale);
            box.moveCenter(room.center());
            list.addImage(box, watermark, 0.07);
        }
    } else if (chart.wordmarkWatermark) {
        // The wordmark is measured at size 100 and that size is then scaled to the room: if it is
        // 400 wide there and the room is 300 wide and high enough, the size becomes 75. The box is
        // measured again at the final size, so that the centring uses real metrics.
        const QSizeF unit = WordmarkDrawing::size(WordmarkDrawing::printFont(100), PrintFont::measureDevice());
        if (room.width() > 0 && room.height() > 0 && unit.width() > 0) {
            const double size = 100 * std::min(room.width() / unit.width(), room.height() / unit.height());
            const QFont font = WordmarkDrawing::printFont(size);
            QRectF box(QPointF(0, 0), WordmarkDrawing::size(font, PrintFont::measureDevice()));
            box.moveCenter(room.center());
            // The fade starts at the first item of the wordmark, so whatever the list held before
            // keeps its opacity.
            const qsizetype first = list.items.size();
            WordmarkDrawing::draw(list, font, box.topLeft(), chart.ink, chart.accent);
            list.fadeFrom(first, 0.07);
        }
    }
}

// A vertical line and a tick under the axis at every engine-speed mark, a horizontal line at every tick of the
// power scale.
void drawGrid(const PowerCurveChart& chart, DisplayList& list, const Plot& plot)
{
    const auto gridLine = [&](const QPointF& from, const QPointF& to) {
        QPainterPath path;
        path.moveTo(from);
        path.lineTo(to);
        list.addShape(path, QColor(), chart.grid, 0.5);
    };
    const QRectF& area = plot.area;
    for (const int rpm : chart.rpmMarks()) {
        const double x = plot.x(rpm);
        gridLine({x, area.top()}, {x, area.bottom()});
        gridLine({x, area.bottom()}, {x, area.bottom() + tickLength});
    }
    for (const double tick : chart.yTicks())
        gridLine({area.left(), plot.y(tick)}, {area.right(), plot.y(tick)});
}

// Power before torque, each stock then tuned: power thicker, tuned in the accent.
void drawCurves(const PowerCurveChart& chart, DisplayList& list, const Plot& plot)
{
    const QList<Series> series = {
        {QStringLiteral("Puissance origine"), false, false, chart.curve.stock},
        {QStringLiteral("Puissance reprog"), true, false, chart.curve.tuned},
        {QStringLiteral("Couple origine"), false, true, chart.curve.stock},
        {QStringLiteral("Couple reprog"), true, true, chart.curve.tuned},
    };
    for (const Series& line : series) {
        if (line.points.isEmpty())
            continue;
        QList<QPointF> points;
        // Every point ends up as a height on the power scale, torque included, so one Plot serves
        // all the curves.
        for (const CurvePoint& point : line.points)
            points.append({plot.x(point.rpm), plot.y(chart.plottedHeight(point, line.torque))});
        list.addShape(spline(points), QColor(), line.tuned ? chart.accent : chart.ink, line.torque ? 1.6 : 2.2);
        // Cap and join are set on the item just added, so nothing may be added to the list between
        // the shape and these lines.
        list.items.last().cap = Qt::RoundCap;
        list.items.last().join = Qt::MiterJoin;
    }
}

// The engine speeds under the plot, power at the left and torque at the right of each tick, and the three axis
// titles.
void drawAxisLabels(
    const PowerCurveChart& chart, DisplayList& list, const QRectF& rect, const Plot& plot, const ChartFonts& fonts)
{
    const QRectF& area = plot.area;
    const QColor& ink = chart.ink;
    for (const int rpm : chart.rpmMarks())
        addText(list, QString::number(rpm), fonts.label, ink, {plot.x(rpm), area.bottom() + tickLength + 1},
            Qt::AlignHCenter | Qt::AlignTop);
    // The titles are anchored to the outer rectangle and the tick labels to the plot; plotIn
    // reserved the strip between them, and its sizes must change together with the offsets used
    // here.
    addText(list, QStringLiteral("Vitesse moteur (tr/mn)"), fonts.title, ink, {area.center().x(), rect.bottom()},
        Qt::AlignHCenter | Qt::AlignBottom);
    for (const double tick : chart.yTicks()) {
        addText(list, integerText(tick), fonts.label, ink, {area.left() - gapToLabel, plot.y(tick)},
            Qt::AlignRight | Qt::AlignVCenter);
        addText(list, QString::number(chart.torqueLabel(tick)), fonts.label, ink,
            {area.right() + gapToLabel, plot.y(tick)}, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Centred half a title height inside the edge, the turned text just fills its strip. The left
    // title reads upwards, the right one downwards.
    addText(list, QStringLiteral("Puissance moteur (ch)"), fonts.title, ink,
        {rect.left() + fonts.titles.height() / 2, area.center().y()}, Qt::AlignCenter, -90);
    addText(list, QStringLiteral("Couple moteur (Nm)"), fonts.title, ink,
        {rect.right() - fonts.titles.height() / 2, area.center().y()}, Qt::AlignCenter, 90);
}

// "ORIGINE" in the ink and "REPROG" in the accent, each after a capsule of its colour, on a pale box near the
// top-left corner.
void drawLegend(const PowerCurveChart& chart, DisplayList& list, const QRectF& rect)
{
    using namespace Layout;
    const auto row = [](const QString& text, const QColor& color) {
        // The parameter text hides the Layout function of the same name, hence the qualified call.
        return hstack({capsule(color, 14, 2.5),
                          Layout::text(text, {.size = 7, .weight = PrintFont::heavy, .color = color, .wraps = false})},
            5, VAlign::center);
    };
    QColor legendFill = chart.background;
    legendFill.setAlphaF(0.85f);
    QColor legendLine = chart.ink;
    legendLine.setAlphaF(0.3f);
    const NodePtr legend = border(
        Layout::background(
            padding(
                vstack({row(QStringLiteral("ORIGINE"), chart.ink), row(QStringLiteral("REPROG"), chart.accent)}, 3), 5),
            legendFill, 3),
        legendLine, 0.5, 3);
    // Measured without a width limit, the legend takes its natural size and is then placed at
    // exactly that size.
    const QSizeF legendSize = legend->measure(infinity);
    legend->place(QRectF(rect.topLeft() + QPointF(44, 8), legendSize), list);
}

} // namespace

// Picks the smallest listed step whose eight intervals, counted from a multiple of that step at or
// below 90 % of low, reach 6 % above high. For 100 to 200 the aims are 90 and 212: step 5 ends at
// 130, step 10 at 170, and step 20 starts at 80 and ends at 240, so the result is {80, 20}.
PowerCurveChart::Scale PowerCurveChart::axis(double low, double high)
{
    const double a = low * 0.9;
    const double target = high * 1.06;
    for (const double step : {5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 250.0, 500.0}) {
        double base = std::floor(a / step) * step;
        // A scale does not start below zero, and a start that is not a number becomes zero as
        // well.
        if (std::isnan(base) || base < 0)
            base = 0;
        if (base + 8 * step >= target)
            return {base, step};
    }
    // Reached when even steps of 500 fall short. The scale then starts at zero and an eighth of
    // high plus 10 %, rounded up, is the step: 5000 gives 688, which ends at 5504.
    return {0, std::ceil(high * 1.1 * 0.125)};
}

// The low end is the smallest power of both series, the high end the curve's tunedHP rather than a
// maximum over the points. The flag makes the first point set the minimum; without points it stays
// 0.
PowerCurveChart::Scale PowerCurveChart::powerAxis() const
{
    double low = 0;
    bool any = false;
    for (const QList<CurvePoint>* points : {&curve.stock, &curve.tuned})
        for (const CurvePoint& point : *points) {
            low = any ? std::min(low, point.powerHP) : point.powerHP;
            any = true;
        }
    return axis(low, double(curve.tunedHP));
}

// Works like powerAxis, with the torque of the points and tunedNm. Both scales have eight
// intervals, which is what lets them share their ticks.
PowerCurveChart::Scale PowerCurveChart::torqueAxis() const
{
    double low = 0;
    bool any = false;
    for (const QList<CurvePoint>* points : {&curve.stock, &curve.tuned})
        for (const CurvePoint& point : *points) {
            low = any ? std::min(low, point.torqueNm) : point.torqueNm;
            any = true;
        }
    return axis(low, double(curve.tunedNm));
}

QList<double> PowerCurveChart::yTicks() const
{
    const Scale power = powerAxis();
    QList<double> ticks;
    for (int i = 0; i <= 8; ++i)
        ticks.append(power.low + power.step * i);
    return ticks;
}

int PowerCurveChart::rpmStep() const
{
    return curve.maxRPM <= 6000 ? 200 : 500;
}

std::pair<int, int> PowerCurveChart::rpmDomain() const
{
    const int step = rpmStep();
    // Only the upper end is rounded: a maxRPM of 5900 has step 200 and gives 6000, while 6100 has
    // step 500 and gives 6500.
    return {curve.minRPM, int(std::ceil(double(curve.maxRPM) / step)) * step};
}

QList<int> PowerCurveChart::rpmMarks() const
{
    const auto [low, high] = rpmDomain();
    QList<int> marks;
    // Marks are counted from minRPM, not from a multiple of the step, so the last one meets the
    // end of the domain only when the span divides evenly.
    for (int rpm = low; rpm <= high; rpm += rpmStep())
        marks.append(rpm);
    return marks;
}

int PowerCurveChart::torqueLabel(double y) const
{
    const Scale power = powerAxis();
    const Scale torque = torqueAxis();
    // Counts the intervals above the power scale's low and takes as many on the torque scale. With
    // power {80, 20} and torque {225, 25}, height 140 is 3 intervals up and reads 300.
    return int(std::round(torque.low + torque.step * ((y - power.low) / power.step)));
}

double PowerCurveChart::plottedHeight(const CurvePoint& point, bool torque) const
{
    if (!torque)
        return point.powerHP;
    const Scale power = powerAxis();
    const Scale torqueScale = torqueAxis();
    // The inverse of torqueLabel, without its rounding: with the same scales 300 Nm is 3 intervals
    // up and lands at 140.
    return power.low + (point.torqueNm - torqueScale.low) / torqueScale.step * power.step;
}

void PowerCurveChart::draw(DisplayList& list, const QRectF& rect) const
{
    const ChartFonts fonts;
    const std::optional<Plot> plot = plotIn(*this, rect, fonts);
    if (!plot)
        return;
    // The watermark lies behind everything of the plot.
    drawWatermark(*this, list, plot->area);
    drawGrid(*this, list, *plot);
    drawCurves(*this, list, *plot);
    // The frame comes after the curves and lies over them. Its inset of 0.3 is half the line
    // width, so the outer edge of the line meets the edge of the plot.
    QColor frameColor = ink;
    frameColor.setAlphaF(0.35f);
    list.addShape(Layout::roundedRect(plot->area.adjusted(0.3, 0.3, -0.3, -0.3), 0), QColor(), frameColor, 0.6);
    drawAxisLabels(*this, list, rect, *plot, fonts);
    drawLegend(*this, list, rect);
}

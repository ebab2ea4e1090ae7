#include "PowerCurveChart.h"

#include "Layout.h"
#include "PrintFont.h"
#include "WordmarkDrawing.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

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
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF p0 = points[std::max<qsizetype>(0, i - 1)];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p3 = points[std::min(points.size() - 1, i + 2)];
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    return path;
}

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
    const qsizetype first = list.items.size();
    list.addText(QRectF(x, y, width, height), text, font, color, metrics.ascent());
    if (rotation != 0)
        list.transformFrom(
            first, QTransform().translate(anchor.x(), anchor.y()).rotate(rotation).translate(-anchor.x(), -anchor.y()));
}

} // namespace

PowerCurveChart::Scale PowerCurveChart::axis(double low, double high)
{
    const double a = low * 0.9;
    const double target = high * 1.06;
    for (const double step : {5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 250.0, 500.0}) {
        double base = std::floor(a / step) * step;
        if (std::isnan(base) || base < 0)
            base = 0;
        if (base + 8 * step >= target)
            return {base, step};
    }
    return {0, std::ceil(high * 1.1 * 0.125)};
}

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
    return {curve.minRPM, int(std::ceil(double(curve.maxRPM) / step)) * step};
}

QList<int> PowerCurveChart::rpmMarks() const
{
    const auto [low, high] = rpmDomain();
    QList<int> marks;
    for (int rpm = low; rpm <= high; rpm += rpmStep())
        marks.append(rpm);
    return marks;
}

int PowerCurveChart::torqueLabel(double y) const
{
    const Scale power = powerAxis();
    const Scale torque = torqueAxis();
    return int(std::round(torque.low + torque.step * ((y - power.low) / power.step)));
}

double PowerCurveChart::plottedHeight(const CurvePoint& point, bool torque) const
{
    if (!torque)
        return point.powerHP;
    const Scale power = powerAxis();
    const Scale torqueScale = torqueAxis();
    return power.low + (point.torqueNm - torqueScale.low) / torqueScale.step * power.step;
}

void PowerCurveChart::draw(DisplayList& list, const QRectF& rect) const
{
    const QFont labelFont = PrintFont::font(7, PrintFont::medium);
    const QFont titleFont = PrintFont::font(8, PrintFont::semibold);
    const QFontMetricsF labels(labelFont, PrintFont::measureDevice());
    const QFontMetricsF titles(titleFont, PrintFont::measureDevice());

    const Scale power = powerAxis();
    const QList<double> ticks = yTicks();
    double leftLabels = 0;
    double rightLabels = 0;
    for (const double tick : ticks) {
        leftLabels = std::max(leftLabels, labels.horizontalAdvance(integerText(tick)));
        rightLabels = std::max(rightLabels, labels.horizontalAdvance(QString::number(torqueLabel(tick))));
    }
    const double tickLength = 4;
    const double gapToLabel = 3;
    const double left = titles.height() + 4 + leftLabels + gapToLabel;
    const double right = titles.height() + 4 + rightLabels + gapToLabel;
    const double bottom = tickLength + labels.height() + 4 + titles.height();
    const double top = labels.height() / 2;
    const QRectF plot = rect.adjusted(left, top, -right, -bottom);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    const auto [rpmLow, rpmHigh] = rpmDomain();
    const double rpmSpan = std::max(1, rpmHigh - rpmLow);
    const auto xOf = [&](double rpm) { return plot.left() + (rpm - rpmLow) / rpmSpan * plot.width(); };
    const auto yOf
        = [&](double value) { return plot.bottom() - (value - power.low) / (8 * power.step) * plot.height(); };

    // The watermark lies behind everything of the plot.
    if (!watermark.isNull() && watermark.width() > 0 && watermark.height() > 0) {
        const QRectF room = plot.adjusted(40, 40, -40, -40);
        if (room.width() > 0 && room.height() > 0) {
            const double scale = std::min(room.width() / watermark.width(), room.height() / watermark.height());
            QRectF box(0, 0, watermark.width() * scale, watermark.height() * scale);
            box.moveCenter(room.center());
            list.addImage(box, watermark, 0.07);
        }
    } else if (wordmarkWatermark) {
        const QRectF room = plot.adjusted(40, 40, -40, -40);
        const QSizeF unit = WordmarkDrawing::size(WordmarkDrawing::printFont(100), PrintFont::measureDevice());
        if (room.width() > 0 && room.height() > 0 && unit.width() > 0) {
            const double size = 100 * std::min(room.width() / unit.width(), room.height() / unit.height());
            const QFont font = WordmarkDrawing::printFont(size);
            QRectF box(QPointF(0, 0), WordmarkDrawing::size(font, PrintFont::measureDevice()));
            box.moveCenter(room.center());
            const qsizetype first = list.items.size();
            WordmarkDrawing::draw(list, font, box.topLeft(), ink, accent);
            list.fadeFrom(first, 0.07);
        }
    }

    const auto gridLine = [&](const QPointF& from, const QPointF& to) {
        QPainterPath path;
        path.moveTo(from);
        path.lineTo(to);
        list.addShape(path, QColor(), grid, 0.5);
    };
    for (const int rpm : rpmMarks()) {
        const double x = xOf(rpm);
        gridLine({x, plot.top()}, {x, plot.bottom()});
        gridLine({x, plot.bottom()}, {x, plot.bottom() + tickLength});
    }
    for (const double tick : ticks)
        gridLine({plot.left(), yOf(tick)}, {plot.right(), yOf(tick)});

    const QList<Series> series = {
        {QStringLiteral("Puissance origine"), false, false, curve.stock},
        {QStringLiteral("Puissance reprog"), true, false, curve.tuned},
        {QStringLiteral("Couple origine"), false, true, curve.stock},
        {QStringLiteral("Couple reprog"), true, true, curve.tuned},
    };
    for (const Series& line : series) {
        if (line.points.isEmpty())
            continue;
        QList<QPointF> points;
        for (const CurvePoint& point : line.points)
            points.append({xOf(point.rpm), yOf(plottedHeight(point, line.torque))});
        list.addShape(spline(points), QColor(), line.tuned ? accent : ink, line.torque ? 1.6 : 2.2);
        list.items.last().cap = Qt::RoundCap;
        list.items.last().join = Qt::MiterJoin;
    }

    QColor frameColor = ink;
    frameColor.setAlphaF(0.35f);
    list.addShape(Layout::roundedRect(plot.adjusted(0.3, 0.3, -0.3, -0.3), 0), QColor(), frameColor, 0.6);

    for (const int rpm : rpmMarks())
        addText(list, QString::number(rpm), labelFont, ink, {xOf(rpm), plot.bottom() + tickLength + 1},
            Qt::AlignHCenter | Qt::AlignTop);
    addText(list, QStringLiteral("Vitesse moteur (tr/mn)"), titleFont, ink, {plot.center().x(), rect.bottom()},
        Qt::AlignHCenter | Qt::AlignBottom);
    for (const double tick : ticks) {
        addText(list, integerText(tick), labelFont, ink, {plot.left() - gapToLabel, yOf(tick)},
            Qt::AlignRight | Qt::AlignVCenter);
        addText(list, QString::number(torqueLabel(tick)), labelFont, ink, {plot.right() + gapToLabel, yOf(tick)},
            Qt::AlignLeft | Qt::AlignVCenter);
    }
    addText(list, QStringLiteral("Puissance moteur (ch)"), titleFont, ink,
        {rect.left() + titles.height() / 2, plot.center().y()}, Qt::AlignCenter, -90);
    addText(list, QStringLiteral("Couple moteur (Nm)"), titleFont, ink,
        {rect.right() - titles.height() / 2, plot.center().y()}, Qt::AlignCenter, 90);

    using namespace Layout;
    const auto row = [](const QString& text, const QColor& color) {
        return hstack({capsule(color, 14, 2.5),
                          Layout::text(text, {.size = 7, .weight = PrintFont::heavy, .color = color, .wraps = false})},
            5, VAlign::center);
    };
    QColor legendFill = background;
    legendFill.setAlphaF(0.85f);
    QColor legendLine = ink;
    legendLine.setAlphaF(0.3f);
    const NodePtr legend = border(
        Layout::background(
            padding(vstack({row(QStringLiteral("ORIGINE"), ink), row(QStringLiteral("REPROG"), accent)}, 3), 5),
            legendFill, 3),
        legendLine, 0.5, 3);
    const QSizeF legendSize = legend->measure(infinity);
    legend->place(QRectF(rect.topLeft() + QPointF(44, 8), legendSize), list);
}

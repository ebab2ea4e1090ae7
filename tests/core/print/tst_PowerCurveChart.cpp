/*
 * Checks the numbers behind the power curve chart and the items it draws. The scale and mark tests
 * compare computed values with worked rows; the drawing tests render into a display list and
 * inspect labels, strokes and legend. Both kinds use a two-point curve whose figures are fixed and
 * whose engine speed range is chosen by the test, so the expected power and torque scales stay the
 * same throughout.
 */
#include "print/PowerCurveChart.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

// Points hold engine speed, power and torque, in that order. The tuned points stop at 150 while
// tunedHP is 190, so the 40 to 190 row of axis_data() runs from the lowest point to the stated
// peak.
PowerCurve curve(int minRPM, int maxRPM)
{
    PowerCurve result;
    result.stock = {{minRPM, 40, 200}, {maxRPM, 100, 300}};
    result.tuned = {{minRPM, 60, 250}, {maxRPM, 150, 420}};
    result.stockHP = 100;
    result.stockNm = 300;
    result.tunedHP = 190;
    result.tunedNm = 420;
    result.minRPM = minRPM;
    result.maxRPM = maxRPM;
    return result;
}

// The three colours differ from one another, so a line drawn in the wrong one cannot pass lines().
PowerCurveChart chart(const PowerCurve& value)
{
    return PowerCurveChart{value, QColor(26, 26, 26), QColor(238, 90, 14), QColor(209, 209, 209), QImage()};
}

} // namespace

class TestPowerCurveChart : public QObject {
    Q_OBJECT

private slots:
    void axis_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("step");
        // The scale has nine ticks, from base to base + 8 × step. Here they run from 25 to 225,
        // which encloses 40 to 190.
        QTest::newRow("power from 40 to 190") << 40.0 << 190.0 << 25.0 << 25.0;
        // A lowest figure that is itself a multiple of the step still gets room beneath it: the
        // scale starts at 150, not 200, and ends at 150 + 8 × 50 = 550.
        QTest::newRow("torque from 200 to 420") << 200.0 << 420.0 << 150.0 << 50.0;
        QTest::newRow("100 to 150") << 100.0 << 150.0 << 90.0 << 10.0;
        // Without figures the step is still above zero, so the ticks stay distinct.
        QTest::newRow("no figures") << 0.0 << 0.0 << 0.0 << 5.0;
        // The step is no longer a round number, but 8 × 619 = 4952 still covers 4500.
        QTest::newRow("beyond every step") << 300.0 << 4500.0 << 0.0 << 619.0;
    }

    void axis()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, base);
        QFETCH(double, step);
        QCOMPARE(PowerCurveChart::axis(low, high), (PowerCurveChart::Scale{base, step}));
    }

    // Torque shares the power scale's ticks: the k-th torque tick sits on the k-th power tick.
    void torqueMapping()
    {
        const PowerCurveChart value = chart(curve(1400, 4300));
        QCOMPARE(value.powerAxis(), (PowerCurveChart::Scale{25, 25}));
        QCOMPARE(value.torqueAxis(), (PowerCurveChart::Scale{150, 50}));
        QCOMPARE(value.yTicks(), (QList<double>{25, 50, 75, 100, 125, 150, 175, 200, 225}));
        QList<int> right;
        // Tick 75 is two power steps above 25, so its torque label is 150 + 2 × 50 = 250.
        for (const double tick : value.yTicks())
            right.append(value.torqueLabel(tick));
        QCOMPARE(right, (QList<int>{150, 200, 250, 300, 350, 400, 450, 500, 550}));
        // The flag selects torque, which is converted to the power scale: 300 is three steps above
        // 150, hence 25 + 3 × 25 = 100. Power is plotted unchanged.
        QCOMPARE(value.plottedHeight({2000, 0, 300}, true), 100.0);
        QCOMPARE(value.plottedHeight({2000, 123.5, 300}, false), 123.5);

        DisplayList list;
        value.draw(list, QRectF(0, 0, 500, 440));
        const QStringList texts = list.texts();
        for (const QString& label : {QStringLiteral("25"), QStringLiteral("225"), QStringLiteral("150"),
                 QStringLiteral("550"), QStringLiteral("Vitesse moteur (tr/mn)"),
                 QStringLiteral("Puissance moteur (ch)"), QStringLiteral("Couple moteur (Nm)")})
            QVERIFY2(texts.contains(label), qPrintable(label));
    }

    void rpmMarks_data()
    {
        QTest::addColumn<int>("minRPM");
        QTest::addColumn<int>("maxRPM");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("marks");
        QList<int> every200;
        for (int rpm = 1400; rpm <= 4400; rpm += 200)
            every200.append(rpm);
        // The domain ends at the highest speed rounded up to a multiple of the step: 4300 becomes
        // 4400.
        QTest::newRow("4300 from 1400") << 1400 << 4300 << 4400 << every200;
        QList<int> to6000;
        for (int rpm = 1400; rpm <= 6000; rpm += 200)
            to6000.append(rpm);
        // 6000 is the last speed that keeps steps of 200, and as an exact multiple it is not
        // rounded up; one more switches to 500.
        QTest::newRow("6000 keeps 200") << 1400 << 6000 << 6000 << to6000;
        QTest::newRow("6001 takes 500") << 1500 << 6001 << 6500
                                        << QList<int>{1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500};
        QTest::newRow("6800 from 1500") << 1500 << 6800 << 7000
                                        << QList<int>{
                                               1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000};
        QList<int> from1250;
        for (int rpm = 1250; rpm <= 4250; rpm += 200)
            from1250.append(rpm);
        // Marks count from the lowest speed while the end is a multiple of 200, so the two need
        // not meet: after 4250 the next mark would be 4450, beyond 4400.
        QTest::newRow("start 1250") << 1250 << 4300 << 4400 << from1250;
    }

    void rpmMarks()
    {
        QFETCH(int, minRPM);
        QFETCH(int, maxRPM);
        QFETCH(int, end);
        QFETCH(QList<int>, marks);
        const PowerCurveChart value = chart(curve(minRPM, maxRPM));
        QCOMPARE(value.rpmDomain(), std::make_pair(minRPM, end));
        QCOMPARE(value.rpmMarks(), marks);
        DisplayList list;
        value.draw(list, QRectF(0, 0, 500, 440));
        for (const int mark : marks)
            QVERIFY(list.texts().contains(QString::number(mark)));
    }

    // Four lines: power thicker than torque, tuned in the accent; the legend in the top-left corner.
    void lines()
    {
        const PowerCurveChart value = chart(curve(1400, 4300));
        DisplayList list;
        value.draw(list, QRectF(10, 20, 500, 440));
        QList<std::pair<double, QColor>> strokes;
        for (const DisplayList::Item& item : list.items)
            if (item.kind == DisplayList::Item::Kind::shape && item.strokeWidth > 1)
                strokes.append({item.strokeWidth, item.stroke});
        // The drawing order is part of the check: power before torque, and stock before tuned
        // within each pair.
        QCOMPARE(strokes,
            (QList<std::pair<double, QColor>>{
                {2.2, value.ink}, {2.2, value.accent}, {1.6, value.ink}, {1.6, value.accent}}));
        const auto legend = [&](const QString& text) {
            for (const DisplayList::Item& item : list.items)
                if (item.text == text)
                    return item;
            return DisplayList::Item();
        };
        QCOMPARE(legend(QStringLiteral("ORIGINE")).color, value.ink);
        QCOMPARE(legend(QStringLiteral("REPROG")).color, value.accent);
        // The chart's rectangle starts at (10, 20), so these bounds are offsets from its corner:
        // more than 44 to the right and less than 18 down.
        QVERIFY(legend(QStringLiteral("ORIGINE")).box.left() > 10 + 44);
        QVERIFY(legend(QStringLiteral("ORIGINE")).box.top() < legend(QStringLiteral("REPROG")).box.top());
        QVERIFY(legend(QStringLiteral("ORIGINE")).box.top() < 20 + 8 + 10);
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestPowerCurveChart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PowerCurveChart.moc"

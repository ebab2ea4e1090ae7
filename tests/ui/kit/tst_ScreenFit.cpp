/*
 * Checks two pieces of window geometry from tables of rows, without opening a window: the content
 * size that fits an area once the frame is taken off, and the position that brings an outer frame
 * back into an area. Each test function runs once per row of its _data function.
 */
#include "kit/ScreenFit.h"

#include <QTest>

// The rules that keep a window and the frame a window manager draws around it inside what the screen leaves to
// windows, with the frames such desktops draw.
class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void contentFitsWithItsFrame_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("content");
        const QRect laptop(0, 0, 1024, 600);
        // Margins go left, top, right, bottom: this frame takes 2 pixels across and 32 down, which
        // leaves 1022 by 568 of the laptop's 1024 by 600.
        const QMargins thin(1, 31, 1, 1);
        QTest::newRow("a border on each side and a title bar")
            << QSize(1400, 880) << laptop << thin << QSize(1022, 568);
        QTest::newRow("a panel above the windows")
            << QSize(1400, 880) << QRect(0, 27, 1024, 573) << thin << QSize(1022, 541);
        QTest::newRow("wide borders") << QSize(1400, 880) << laptop << QMargins(5, 28, 5, 5) << QSize(1014, 567);
        QTest::newRow("no window manager") << QSize(1400, 880) << laptop << QMargins() << QSize(1024, 600);
        QTest::newRow("smaller than the room") << QSize(800, 500) << laptop << thin << QSize(800, 500);
        QTest::newRow("as wide as the room") << QSize(1022, 400) << laptop << thin << QSize(1022, 400);
        // The room would be 10 - 20 = -10 each way; the size stops at 1 by 1.
        QTest::newRow("a frame wider than the screen")
            << QSize(400, 300) << QRect(0, 0, 10, 10) << QMargins(10, 10, 10, 10) << QSize(1, 1);
        // An empty area sets no limit, so the wanted size comes back unchanged.
        QTest::newRow("no screen") << QSize(1400, 880) << QRect() << thin << QSize(1400, 880);
    }

    void contentFitsWithItsFrame()
    {
        QFETCH(QSize, wanted);
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QSize, content);
        const QSize fitted = ScreenFit::fitted(wanted, area, frame);
        QCOMPARE(fitted, content);
        // Adding the frame to content at the area's corner pushes its left and top outside, so the
        // translation brings the outer corner back: (-1, -31) becomes (0, 0) on the laptop. Rows
        // without a screen, or with a frame as wide as the area or wider, cannot pass this and are
        // left out.
        if (!area.isEmpty() && area.width() > frame.left() + frame.right())
            QVERIFY(
                area.contains(QRect(area.topLeft(), fitted).marginsAdded(frame).translated(frame.left(), frame.top())));
    }

    // A frame is moved no further than it must to lie inside the area; one too large for it keeps its top left
    // corner (its title bar) on the screen.
    void frameMovedInside_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("at");
        const QRect laptop(0, 0, 1024, 600);
        QTest::newRow("inside stays") << QRect(100, 50, 600, 400) << laptop << QPoint(100, 50);
        // The right edge would be at 500 + 600 = 1100, so the frame moves 76 left, to 424; its y
        // stays.
        QTest::newRow("off the right edge") << QRect(500, 50, 600, 400) << laptop << QPoint(424, 50);
        QTest::newRow("off the bottom") << QRect(100, 400, 600, 400) << laptop << QPoint(100, 200);
        QTest::newRow("above a top panel") << QRect(0, 0, 1024, 573) << QRect(0, 27, 1024, 573) << QPoint(0, 27);
        QTest::newRow("left of a side dock") << QRect(10, 0, 400, 300) << QRect(48, 0, 976, 600) << QPoint(48, 0);
        // Lining up the right edges would give x = 1024 - 1026 = -2; the left edge wins, so x is
        // 0.
        QTest::newRow("two pixels too wide") << QRect(-1, 0, 1026, 600) << laptop << QPoint(0, 0);
        QTest::newRow("too wide and too tall") << QRect(300, 200, 1400, 900) << laptop << QPoint(0, 0);
    }

    void frameMovedInside()
    {
        QFETCH(QRect, outer);
        QFETCH(QRect, area);
        QFETCH(QPoint, at);
        QCOMPARE(ScreenFit::inside(outer, area), at);
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_ScreenFit.moc"

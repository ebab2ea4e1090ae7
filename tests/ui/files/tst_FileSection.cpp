/*
 * Exercises the section that lays out the file zones, the banner and the comparison bar, with
 * plain frames in place of the real views. Views builds the factories the section calls, noting
 * each call and whether the owner carried the expected job. Placed hands them to
 * FileSection::add() in a window of its own and reads back where the frames landed. The tests then
 * compare positions, sizes and call order, and read geometry only once the window is exposed,
 * because the layout has to have run first.
 */
#include "files/FileSection.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/Job.h"

#include <QFrame>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The views of the window stood in by plain frames of a known height, named after what they show; each call is
// kept with the owner it was made for.
struct Views {
    std::shared_ptr<Job> job = std::make_shared<Job>();
    QStringList calls;
    // Latched by the factories from make(): once an owner with another job is seen it stays true,
    // so one check at the end of a test covers all the calls.
    bool wrongOwner = false;

    // The frame has no parent yet; it gets one when the section places it. Its object name is the
    // key by which part() and order() find it later.
    static QWidget* frame(const QString& name, int height)
    {
        auto* made = new QFrame;
        made->setObjectName(name);
        made->setMinimumHeight(height);
        return made;
    }

    EmbeddedViews make(bool zones, bool banner, bool compare)
    {
        EmbeddedViews views;
        // Captures this and is copied into each factory, so the Views object has to outlive any
        // call to the factories it made.
        const auto check = [this](const FileOwner& owner, const QString& name) {
            wrongOwner = wrongOwner || owner.job() != job;
            calls << name;
        };
        // A factory that is not asked for stays unset, which is how a test tells the section that
        // the part is absent.
        if (zones) {
            views.fileZone = [this, check](const FileOwner& owner, FileKind kind) {
                const QString name = kind == FileKind::original ? QStringLiteral("original")
                    : kind == FileKind::modified                ? QStringLiteral("modified")
                                                                : QStringLiteral("other");
                check(owner, name);
                // The unequal heights let zoneHeights() tell a zone that keeps its own height from
                // one stretched to match its neighbour.
                return frame(name, kind == FileKind::original ? 80 : 160);
            };
        }
        if (banner) {
            views.knownFileBanner = [check](const FileOwner& owner) {
                check(owner, QStringLiteral("banner"));
                return frame(QStringLiteral("banner"), 30);
            };
        }
        if (compare) {
            views.compareBar = [check](const FileOwner& owner) {
                check(owner, QStringLiteral("compare"));
                return frame(QStringLiteral("compare"), 30);
            };
        }
        return views;
    }
};

// The section laid out in a window of its own.
struct Placed {
    QWidget window;

    Placed(const EmbeddedViews& views, const FileOwner& owner, FileSection::Options options)
    {
        auto* column = new QVBoxLayout(&window);
        FileSection::add(*column, views, owner, options);
        // The stretch takes the height left over in the 900-high window, so the frames are not
        // pulled taller to fill it.
        column->addStretch(1);
        window.resize(700, 900);
        window.show();
    }

    QWidget* part(const QString& name) const { return window.findChild<QWidget*>(name); }

    // The views placed, as they read: top to bottom, left to right.
    QStringList order() const
    {
        QList<QWidget*> parts;
        // findChildren() searches every depth and takes subclasses of QFrame too, so a frame the
        // section added for itself would show up in the result and break the comparison in
        // parts().
        for (QWidget* child : window.findChildren<QFrame*>())
            parts << child;
        // Compares y first and x only on a tie: side by side the two zones share a y, so x puts
        // the original before the modified.
        std::sort(parts.begin(), parts.end(),
            [](const QWidget* a, const QWidget* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
        QStringList names;
        for (const QWidget* shown : parts)
            names << shown->objectName();
        return names;
    }
};

} // namespace

class tst_FileSection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void parts_data()
    {
        // The column names and types have to match the QFETCH lines in parts(), which runs once
        // for each row.
        QTest::addColumn<bool>("zones");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("compare");
        QTest::addColumn<bool>("otherFiles");
        QTest::addColumn<QStringList>("expected");

        const QStringList pair{QStringLiteral("original"), QStringLiteral("modified")};
        const QStringList under{QStringLiteral("banner"), QStringLiteral("compare")};
        QTest::newRow("all, with the other files")
            << true << true << true << true << pair + under + QStringList{QStringLiteral("other")};
        QTest::newRow("all, without the other files") << true << true << true << false << pair + under;
        // otherFiles is true here, yet no other zone is expected: that zone comes from the same
        // fileZone factory as the pair, which is unset.
        QTest::newRow("no zones") << false << true << true << true << under;
        QTest::newRow("zones alone") << true << false << false << true << pair + QStringList{QStringLiteral("other")};
        QTest::newRow("comparison alone") << false << false << true << false << QStringList{QStringLiteral("compare")};
        QTest::newRow("nothing") << false << false << false << true << QStringList();
    }

    // Each part given takes its place, in its order, made for the owner; the others leave no place.
    void parts()
    {
        QFETCH(bool, zones);
        QFETCH(bool, banner);
        QFETCH(bool, compare);
        QFETCH(bool, otherFiles);
        QFETCH(QStringList, expected);
        Views views;
        const EmbeddedViews made = views.make(zones, banner, compare);
        // One factory is enough for the section to count as available; only the row with none
        // expects false.
        QCOMPARE(FileSection::available(made), zones || banner || compare);
        Placed placed(made, FileOwner(views.job), {.otherFiles = otherFiles});
        QVERIFY(QTest::qWaitForWindowExposed(&placed.window));
        QCOMPARE(placed.order(), expected);
        // The arrow is not among the views handed in: the section adds it itself, and only along
        // with the zones.
        QCOMPARE(bool(placed.part(QStringLiteral("filesArrow"))), zones);
        // The same list serves for positions and calls, so a view that is built but not placed, or
        // built twice, fails here.
        QCOMPARE(views.calls, expected);
        QVERIFY(!views.wrongOwner);
    }

    void zoneHeights_data()
    {
        QTest::addColumn<bool>("sameHeight");
        QTest::addColumn<int>("originalHeight");
        // With sameHeight off, the 80-high frame keeps its height beside the 160-high one; with it
        // on, both become 160.
        QTest::newRow("each its own") << false << 80;
        QTest::newRow("as tall as the taller") << true << 160;
    }

    // The zones start level, side by side with the arrow between them, 40 below their top edge.
    void zoneHeights()
    {
        QFETCH(bool, sameHeight);
        QFETCH(int, originalHeight);
        Views views;
        Placed placed(views.make(true, false, false), FileOwner(views.job), {.sameHeight = sameHeight});
        QVERIFY(QTest::qWaitForWindowExposed(&placed.window));
        QWidget* original = placed.part(QStringLiteral("original"));
        QWidget* modified = placed.part(QStringLiteral("modified"));
        QWidget* arrow = placed.part(QStringLiteral("filesArrow"));
        QCOMPARE(original->height(), originalHeight);
        QCOMPARE(modified->height(), 160);
        QCOMPARE(original->y(), modified->y());
        QCOMPARE(original->width(), modified->width());
        // Maps the arrow into the coordinates of the zones' parent, so that the comparisons below
        // hold even if the arrow sits deeper in the widget tree.
        const QRect arrowAt(arrow->mapTo(original->parentWidget(), QPoint()), arrow->size());
        QCOMPARE(arrowAt.y(), original->y() + 40);
        // QRect::right() is the last column inside the rectangle, left + width - 1, so the strict
        // comparison accepts edges that touch but no overlap.
        QVERIFY(original->geometry().right() < arrowAt.x());
        QVERIFY(arrowAt.right() < modified->x());
    }

    // Where side by side would leave each zone too little room to be read, the tuned file goes under the stock read,
    // both as wide as the place, without the arrow; widened again, they stand side by side again.
    void narrowPlaceStacks()
    {
        Views views;
        EmbeddedViews made = views.make(false, false, true);
        // Replaces the recording factory with one whose zones are at least 200 wide; calls to it
        // are not noted in views.calls.
        made.fileZone = [](const FileOwner&, FileKind kind) {
            QWidget* zone
                = Views::frame(kind == FileKind::original ? QStringLiteral("original") : QStringLiteral("modified"),
                    kind == FileKind::original ? 80 : 160);
            zone->setMinimumWidth(200);
            return zone;
        };
        Placed placed(made, FileOwner(views.job), {});
        QVERIFY(QTest::qWaitForWindowExposed(&placed.window));
        QWidget* original = placed.part(QStringLiteral("original"));
        QWidget* modified = placed.part(QStringLiteral("modified"));
        QWidget* arrow = placed.part(QStringLiteral("filesArrow"));
        QWidget* compare = placed.part(QStringLiteral("compare"));
        // Starting from the 700 set by Placed, each width asks for the other arrangement than the
        // one before, so stacking and unstacking are both tried twice.
        for (const int width : {560, 700, 400, 800}) {
            placed.window.resize(width, 900);
            // The resize may reach the layout through later events, so this waits until the zones'
            // parent has its new width, 22 less than the window: 538 at 560. The checks below
            // could otherwise read the old arrangement.
            QTRY_COMPARE(original->parentWidget()->width(), placed.window.contentsRect().width() - 22);
            const bool side = width >= 700;
            QCOMPARE(arrow->isVisible(), side);
            QCOMPARE(original->width(), modified->width());
            if (side) {
                QCOMPARE(original->y(), modified->y());
                QVERIFY(original->geometry().right() < modified->x());
            } else {
                QCOMPARE(original->width(), original->parentWidget()->width());
                // bottom() is the last row inside the rectangle, so 13 past it leaves a gap of 12
                // pixels: an original at y 0 and 80 high has its bottom at 79 and puts the
                // modified zone at 92.
                QCOMPARE(modified->y(), original->geometry().bottom() + 13);
            }
            // What follows the zones starts under the lower one.
            QTRY_VERIFY(compare->mapTo(&placed.window, QPoint()).y()
                > modified->mapTo(&placed.window, QPoint(0, modified->height())).y());
        }
    }
};

QTEST_MAIN(tst_FileSection)
#include "tst_FileSection.moc"

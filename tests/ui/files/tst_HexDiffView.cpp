#include "files/HexDiffView.h"
#include "files/RegionRow.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QTest>

namespace {

using Field = RegionRow::Field;

// Zone i starts at 0x100 × i and holds 40 bytes: the stock read counts from 00, the tuned file differs at every
// fifth byte.
FileStore::DiffResult manyZones(int count)
{
    FileStore::DiffResult result;
    for (int i = 0; i < count; ++i) {
        FileStore::DiffRegion zone;
        zone.offset = 0x100 * qint64(i);
        zone.length = 40;
        zone.changedBytes = 8;
        for (int k = 0; k < 40; ++k) {
            zone.before.append(char(k));
            zone.after.append(char(k % 5 == 0 ? k ^ 0xFF : k));
        }
        result.regions.append(zone);
    }
    result.regionCount = count;
    result.sizeA = 0x100 * qint64(count);
    result.sizeB = result.sizeA;
    result.changedBytes = 8 * qint64(count);
    return result;
}

// The window shown over many zones.
struct Window {
    HexDiffView view{manyZones(2000), QStringLiteral("origine.bin"), QStringLiteral("tuned.bin")};

    Window()
    {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        laidOut();
    }

    // The list lays its thousands of rows out in batches after it shows and after each change of the filter.
    void laidOut() const { QTRY_VERIFY(view.list()->indexAt(QPoint(0, 5)).isValid()); }

    QWidget* viewport() const { return view.list()->viewport(); }
    QRect rowRect(int row) const { return view.list()->visualRect(view.list()->model()->index(row, 0)); }
    // The point of a place in a field of a listed row.
    QPoint at(int row, Field field, int position) const
    {
        const FileStore::DiffRegion zone = view.regions().at(row);
        return RegionRow(zone).point(rowRect(row), field, position).toPoint();
    }

    void drag(const QPoint& from, const QPoint& to) const
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    }

    QString copied() const
    {
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(view.list(), QKeySequence::Copy);
        return QGuiApplication::clipboard()->text();
    }
};

} // namespace

class TestHexDiffView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The keyboard reaches the list of zones with Tab, and goes through it with the arrows.
    void theZonesAreReachedByTab()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        QListView* zones = w.view.list();
        for (int step = 0; step < 20 && QApplication::focusWidget() != zones; ++step)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), zones);
        const int row = zones->currentIndex().row();
        QTest::keyClick(zones, Qt::Key_Down);
        QCOMPARE(zones->currentIndex().row(), row + 1);
    }

    void selectAndCopy_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the whole address") << Field::offset << 0 << 10 << QStringLiteral("0x00000100");
        QTest::newRow("part of the address") << Field::offset << 6 << 9 << QStringLiteral("010");
        QTest::newRow("stock bytes") << Field::before << 0 << 8 << QStringLiteral("00 01 02");
        QTest::newRow("stock bytes, dragged backwards") << Field::before << 8 << 0 << QStringLiteral("00 01 02");
        QTest::newRow("stock bytes over two lines") << Field::before << 45 << 53 << QStringLiteral("0F\n10 11");
        QTest::newRow("tuned bytes") << Field::after << 0 << 5 << QStringLiteral("FF 01");
        QTest::newRow("tuned bytes to the end")
            << Field::after << 96 << 120 << QStringLiteral("20 21 22 DC 24 25 26 27 ");
    }

    // The user drags over the address or over one file's bytes of a zone and copies what is selected.
    void selectAndCopy()
    {
        QFETCH(Field, field);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        Window w;
        w.drag(w.at(1, field, from), w.at(1, field, to));
        QCOMPARE(w.view.selectedText(), expected);
        QVERIFY(w.view.list()->hasFocus());
        QCOMPARE(w.copied(), expected);
    }

    // A drag past the end of a line stops before its line break; a double click takes one byte or the whole
    // address; a click outside the texts selects nothing, and copying then leaves the clipboard alone.
    void selectionRules()
    {
        Window w;
        const QRect row = w.rowRect(2);
        const QPoint lineEnd(row.right() - 2, w.at(2, Field::before, 0).y());
        w.drag(w.at(2, Field::before, 42), lineEnd);
        QCOMPARE(w.view.selectedText(), QStringLiteral("0E 0F"));

        QTest::mouseDClick(w.viewport(), Qt::LeftButton, {}, w.at(2, Field::after, 49));
        QCOMPARE(w.view.selectedText(), QStringLiteral("10"));
        QTest::mouseDClick(w.viewport(), Qt::LeftButton, {}, w.at(2, Field::offset, 4));
        QCOMPARE(w.view.selectedText(), QStringLiteral("0x00000200"));

        QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 5, row.center().y()));
        QCOMPARE(w.view.selectedText(), QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        QTest::keySequence(w.view.list(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
    }

    // The selection belongs to its zone: when the jump field lists from that zone on, it is still there to copy.
    void selectionFollowsTheFilter()
    {
        Window w;
        w.drag(w.at(3, Field::before, 0), w.at(3, Field::before, 5));
        QCOMPARE(w.view.selectedText(), QStringLiteral("00 01"));
        w.view.setJumpTo(QStringLiteral("0x300"));
        QCOMPARE(w.view.regions().first().offset, qint64(0x300));
        QCOMPARE(w.copied(), QStringLiteral("00 01"));
        w.laidOut();
        // The zone is now the first row: a new drag there replaces the selection.
        w.drag(w.at(0, Field::offset, 0), w.at(0, Field::offset, 10));
        QCOMPARE(w.copied(), QStringLiteral("0x00000300"));
    }
};

QTEST_MAIN(TestHexDiffView)
#include "tst_HexDiffView.moc"

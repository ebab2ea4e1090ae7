/*
 * Compares pairs of files through the real widgets and holds the outcome against the one worked
 * out from the cmp program. Each pair is written to disk and dropped on the two zones; the bar,
 * which shares their job, notices both files, compares them and emits resultChanged. The test then
 * checks the bar's result, its button, and the rows of the window that the button opens. The
 * reference comes from running cmp on the same two paths, so both sides judge the same bytes.
 */
#include "../../ui/files/FilesHarness.h"

#include "../../core/library/FileFixtures.h"
#include "CmpReference.h"

#include "files/CompareBar.h"
#include "files/FileZone.h"
#include "files/HexDiffView.h"
#include "library/HexDiffText.h"
#include "platform/LocaleFormat.h"

#include <QListView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVBoxLayout>

using FileStore::DiffRegion;
using FileStore::DiffResult;

namespace {

// Compared before the whole regions, so that a zone starting at the wrong place fails on a plain
// list of numbers.
QList<qint64> offsets(const QList<DiffRegion>& regions)
{
    QList<qint64> listed;
    for (const DiffRegion& region : regions)
        listed << region.offset;
    return listed;
}

} // namespace

class TestCompareAgainstCmp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fails rather than skips: without cmp there is no reference to compare with.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("cmp")).isEmpty(), "cmp is missing");
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void droppedPairs_data()
    {
        QTest::addColumn<QByteArray>("stock");
        QTest::addColumn<QByteArray>("tuned");
        const QByteArray base = FileFixtures::randomBytes(2 << 20, 1);

        QTest::newRow("equal") << base << base;
        // The common part is equal and only the last three bytes are missing, so the lengths alone
        // differ.
        QTest::newRow("sizes differ") << base << base.left(base.size() - 3);

        // One byte in every 40 changes, from offset 11 up to 11 + 40 * 6199 = 247971, well inside
        // the 2 MiB. The 39 equal bytes between two changes are more than the merge gap of 16, so
        // 6200 zones of one byte remain. XOR with a value other than zero changes the byte
        // whatever it was.
        QByteArray isolated = base;
        for (qsizetype i = 0; i < 6200; ++i)
            isolated[11 + 40 * i] = char(isolated[11 + 40 * i] ^ 0x33);
        QTest::newRow("more than 5000 zones") << base << isolated;

        // Runs of changes with gaps of every length around the merge gap.
        QRandomGenerator generator(4);
        // The generator's seed is fixed, so every run makes the same file.
        QByteArray scattered = base;
        // bounded() leaves out its upper end: runs are 1 to 9 bytes long and the equal gaps after
        // them 1 to 39, on both sides of 16. The added value is 1 to 255, never a multiple of 256,
        // so each byte of a run differs: 0xFF plus 1 becomes 0x00. Past offset 300000 the rest
        // stays equal.
        for (qsizetype i = generator.bounded(50); i < scattered.size();) {
            const int length = generator.bounded(1, 10);
            for (int k = 0; k < length && i < scattered.size(); ++k, ++i)
                scattered[i] = char(scattered[i] + 1 + generator.bounded(255));
            i += generator.bounded(1, 40);
            if (i > 300'000)
                break;
        }
        QTest::newRow("scattered runs") << base << scattered;
    }

    // The two files dropped on their zones; the bar's counts and the window's rows are those of cmp's differences
    // merged within 16 bytes.
    void droppedPairs()
    {
        QFETCH(QByteArray, stock);
        QFETCH(QByteArray, tuned);
        FilesHarness h;
        auto* layout = new QVBoxLayout(&h.window);
        auto* stockZone = new FileZone(h.environment(), h.context(), FileOwner(h.job), FileKind::original, &h.window);
        auto* tunedZone = new FileZone(h.environment(), h.context(), FileOwner(h.job), FileKind::modified, &h.window);
        auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.job), &h.window);
        layout->addWidget(stockZone);
        layout->addWidget(tunedZone);
        layout->addWidget(bar);
        h.window.show();

        const QString stockPath = h.library.source(QStringLiteral("stock.bin"), stock);
        const QString tunedPath = h.library.source(QStringLiteral("tuned.bin"), tuned);
        // Set up before the drops, so that no signal of the bar goes unrecorded.
        QSignalSpy compared(bar, &CompareBar::resultChanged);
        std::unique_ptr<QMimeData> first(Drop::urls({stockPath}));
        std::unique_ptr<QMimeData> second(Drop::urls({tunedPath}));
        QVERIFY(Drop::drop(stockZone, first.get()));
        QVERIFY(Drop::drop(tunedZone, second.get()));
        // Waits for a signal emitted from now on: the comparison ends in the event loop, after
        // both drops have returned.
        QVERIFY(compared.wait(30000));
        QVERIFY(bar->result());

        const DiffResult expected
            = CmpReference::expectedFrom(CmpReference::runCmp(stockPath, tunedPath), stock, tuned);
        const DiffResult& found = *bar->result();
        QCOMPARE(found.sizeA, expected.sizeA);
        QCOMPARE(found.sizeB, expected.sizeB);
        QCOMPARE(found.changedBytes, expected.changedBytes);
        QCOMPARE(found.regionCount, expected.regionCount);

        auto* button = bar->findChild<QPushButton*>(QStringLiteral("showDiff"));
        // isHidden() tells the button's own state, whatever its parents show.
        QCOMPARE(!button->isHidden(), expected.regionCount > 0);
        if (expected.regionCount == 0)
            return;
        QCOMPARE(button->text(), CompareSummary::buttonText(expected.regionCount, LocaleFormat::belgianFrench));
        button->click();
        HexDiffView* view = bar->diffView();
        QVERIFY(view);
        // Rows are held against the list of regions, not regionCount: beyond 5000 zones, as with
        // the 6200 above, the window has to carry a note on its limit.
        QCOMPARE(view->list()->model()->rowCount(), int(expected.regions.size()));
        QCOMPARE(offsets(view->regions()), offsets(expected.regions));
        QCOMPARE(view->regions(), expected.regions);
        QCOMPARE(view->limitText().isEmpty(), expected.regionCount <= 5000);
        if (expected.regionCount > 5000)
            QCOMPARE(view->limitText(), HexDiffText::limitNote(expected, LocaleFormat::belgianFrench));
        view->close();
    }
};

QTEST_MAIN(TestCompareAgainstCmp)
#include "tst_CompareAgainstCmp.moc"

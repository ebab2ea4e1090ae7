#include "FilesHarness.h"

#include "files/CompareBar.h"
#include "files/HexDiffView.h"
#include "kit/SearchField.h"
#include "kit/Theme.h"
#include "kit/WrappedText.h"
#include "library/Library.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

QByteArray bytes(qsizetype size, char fill)
{
    return QByteArray(size, fill);
}

// The same bytes with the positions changed.
QByteArray changed(QByteArray content, const QList<qsizetype>& positions)
{
    for (const qsizetype i : positions)
        content[i] = char(content[i] ^ 0x5A);
    return content;
}

// The bar's finished comparisons, counted from its creation on.
struct Comparisons {
    explicit Comparisons(CompareBar* bar) : spy(bar, &CompareBar::resultChanged) { }

    // Waits for the next comparison of the current pair, then for every comparison still running, so that a late
    // one would have landed.
    bool next()
    {
        const bool ended = spy.count() > seen || spy.wait(20000);
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        seen = spy.count();
        return ended;
    }

    QSignalSpy spy;
    qsizetype seen = 0;
};

QString message(const CompareBar& bar)
{
    return bar.findChild<QLabel*>(QStringLiteral("compareMessage"))->text();
}

QPushButton* zonesButton(const CompareBar& bar)
{
    return bar.findChild<QPushButton*>(QStringLiteral("showDiff"));
}

} // namespace

class TestCompareBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
        QCOMPARE(QLocale::system().name(), QStringLiteral("fr_BE"));
    }

    // Two libraries open side by side, their files at the same stored paths: each bar compares its own library's
    // bytes.
    void eachLibraryComparesItsOwnCopies()
    {
        FilesHarness first;
        FilesHarness second(LibraryID::account(5));
        const QByteArray stock = bytes(800, 'a');
        const auto original
            = first.store(FileOwner(first.job), FileKind::original, QStringLiteral("stock.bin"), stock, 1);
        const auto tuned = first.store(
            FileOwner(first.job), FileKind::modified, QStringLiteral("stage1.bin"), changed(stock, {100}), 2);
        QVERIFY(second.storeAs(FileOwner(second.job), *original, stock, 1));
        QVERIFY(second.storeAs(FileOwner(second.job), *tuned, changed(stock, {1, 2, 3}), 2));

        for (auto [h, expected] : {std::pair{&first, 1}, std::pair{&second, 3}}) {
            auto* bar = new CompareBar(h->environment(), h->context(), FileOwner(h->job), &h->window);
            Comparisons comparisons(bar);
            h->window.show();
            QVERIFY(comparisons.next());
            QVERIFY(bar->result());
            QCOMPARE(bar->result()->changedBytes, expected);
        }
    }

    // Only an owner with both kinds shows the bar; the latest of each is compared, the stock read first.
    void comparesLatestPair()
    {
        FilesHarness h;
        auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.job), &h.window);
        Comparisons comparisons(bar);
        h.window.show();
        QVERIFY(bar->isHidden());
        const QByteArray stock = bytes(800, 'a');
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("old-stock.bin"), bytes(10, 'z'), 1);
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("stock.bin"), stock, 2);
        QCoreApplication::processEvents();
        QVERIFY(bar->isHidden());

        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("stage1.bin"), changed(stock, {100}), 3);
        QCoreApplication::processEvents();
        QVERIFY(bar->isVisible());
        QCOMPARE(message(*bar), QStringLiteral("Analyse des fichiers…"));
        QCOMPARE(bar->color(), Theme::textMuted());
        QVERIFY(zonesButton(*bar)->isHidden());
        QCOMPARE(bar->namesText(), QStringLiteral("stock.bin ↔ stage1.bin"));

        QVERIFY(comparisons.next());
        QCOMPARE(message(*bar), QStringLiteral("Même taille (800\u00A0octets) · 1 octets modifiés (0,12 %)"));
        QCOMPARE(bar->summary().icon, QStringLiteral("checkmark.seal.fill"));
        QCOMPARE(bar->color(), Theme::success());
        QVERIFY(!zonesButton(*bar)->isHidden());
        QCOMPARE(zonesButton(*bar)->text(), QStringLiteral("Voir les 1 zones modifiées"));

        // A newer tuned file with the same bytes changes the names only: no new run, no waiting state.
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("stage1-copy.bin"), changed(stock, {100}), 4);
        QCoreApplication::processEvents();
        QCOMPARE(bar->namesText(), QStringLiteral("stock.bin ↔ stage1-copy.bin"));
        QVERIFY(bar->result());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(comparisons.spy.count(), comparisons.seen);

        // Identical files, then files of different sizes: the warning, and no button.
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("same.bin"), stock, 5);
        QVERIFY(comparisons.next());
        QCOMPARE(message(*bar), QStringLiteral("Attention : les fichiers avant et après sont identiques."));
        QCOMPARE(bar->color(), Theme::accent());
        QVERIFY(zonesButton(*bar)->isHidden());
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("short.bin"), bytes(500, 'a'), 6);
        QVERIFY(comparisons.next());
        QCOMPARE(message(*bar),
            QStringLiteral(
                "Tailles différentes : 800\u00A0octets → 500\u00A0octets (lecture partielle ou format différent)"));
        QVERIFY(zonesButton(*bar)->isHidden());

        // Without a tuned file the bar goes.
        for (const auto& tuned : h.job->files())
            if (tuned->kind() == FileKind::modified)
                Library::remove(tuned, h.library.context());
        QCoreApplication::processEvents();
        QVERIFY(bar->isHidden());
    }

    // The pair swapped while its comparison runs: the overtaken run, which ends last, is dropped.
    void staleComparisonDiscarded()
    {
        FilesHarness h;
        auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.job), &h.window);
        Comparisons comparisons(bar);
        h.window.show();
        const QByteArray big = bytes(48 << 20, 'b');
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("big-stock.bin"), big, 1);
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("big-tuned.bin"), changed(big, {7, 9}), 2);
        QCoreApplication::processEvents();
        QCOMPARE(message(*bar), QStringLiteral("Analyse des fichiers…"));
        // Sizes that differ compare at once, long before the first run ends.
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("small.bin"), bytes(1000, 'b'), 3);
        QCoreApplication::processEvents();
        QVERIFY(comparisons.next());
        QVERIFY(bar->result());
        QCOMPARE(bar->result()->sizeB, 1000);
        QCOMPARE(bar->result()->regionCount, 0);
    }

    // A comparison that ends at once, before the code that made the bar connects, still reaches it, once.
    void comparisonEndedAtOnceReachesTheCaller()
    {
        FilesHarness h;
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("s.bin"), "abc", 1);
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("t.bin"), "abd", 2);
        FileStore::DiffResult immediate;
        immediate.sizeA = immediate.sizeB = 3;
        immediate.changedBytes = 1;
        immediate.regionCount = 1;
        QStringList compared;
        const auto atOnce = [&](QString a, QString b) -> QCoro::Task<std::optional<FileStore::DiffResult>> {
            compared << a << b;
            co_return immediate;
        };
        auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.job), &h.window, atOnce);
        QSignalSpy results(bar, &CompareBar::resultChanged);
        QCOMPARE(compared.size(), 2);
        QVERIFY(compared.first().endsWith(u"/s.bin"));
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(bar->result());
        QCOMPARE(bar->result()->changedBytes, 1);
        QCOMPARE(message(*bar), QStringLiteral("Même taille (3\u00A0octets) · 1 octets modifiés (33,33 %)"));
        QCoreApplication::processEvents();
        QCOMPARE(results.size(), 1);
    }

    // A stock read whose stored copy is gone leaves the bar waiting.
    void missingCopyKeepsWaiting()
    {
        FilesHarness h;
        auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.vehicle), &h.window);
        Comparisons comparisons(bar);
        h.window.show();
        const auto stock = h.store(FileOwner(h.vehicle), FileKind::original, QStringLiteral("s.bin"), "abc", 1);
        QVERIFY(QFile::remove(*FileStore::locate(*stock)));
        h.store(FileOwner(h.vehicle), FileKind::modified, QStringLiteral("t.bin"), "abd", 2);
        QVERIFY(comparisons.next());
        QVERIFY(!bar->result());
        QCOMPARE(message(*bar), QStringLiteral("Analyse des fichiers…"));
        QVERIFY(zonesButton(*bar)->isHidden());
    }

    // The button opens the window on the zones; the jump field filters them; "Fermer" and Return close it.
    void byteComparisonWindow()
    {
        FilesHarness h;
        auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.job), &h.window);
        Comparisons comparisons(bar);
        h.window.show();
        QByteArray stock(4096, '\0');
        for (qsizetype i = 0; i < stock.size(); ++i)
            stock[i] = char(i * 7);
        QList<qsizetype> positions;
        for (qsizetype i = 0x100; i < 0x100 + 100; ++i)
            positions << i;
        positions << 0x1A0 + 0x40 << 0x800 << 0x801;
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("ori.bin"), stock, 1);
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("mod.bin"), changed(stock, positions), 2);
        QVERIFY(comparisons.next());
        QCOMPARE(zonesButton(*bar)->text(), QStringLiteral("Voir les 3 zones modifiées"));
        zonesButton(*bar)->click();
        QPointer<HexDiffView> view = bar->diffView();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->size(), QSize(980, 680));
        QCOMPARE(view->summaryText(), QStringLiteral("3 zones · 103 octets modifiés sur 4\u00A0ko"));
        QVERIFY(view->limitText().isEmpty());
        QVERIFY(view->findChild<QLabel*>(QStringLiteral("limitNote"))->isHidden());
        QStringList legend;
        for (const WrappedText* name : view->findChildren<WrappedText*>(QStringLiteral("legendName")))
            legend << name->text();
        QCOMPARE(legend, (QStringList{QStringLiteral("ori.bin"), QStringLiteral("mod.bin")}));
        QCOMPARE(view->list()->model()->rowCount(), 3);
        // The 100-byte zone is the tallest: four lines of bytes on each side and the note.
        QVERIFY(view->list()->visualRect(view->list()->model()->index(0, 0)).height()
            > view->list()->visualRect(view->list()->model()->index(2, 0)).height());

        auto* search = view->findChild<SearchField*>(QStringLiteral("jumpTo"));
        QTest::keyClicks(search->lineEdit(), QStringLiteral("0x1a0"));
        QCOMPARE(view->list()->model()->rowCount(), 2);
        QCOMPARE(view->regions().first().offset, 0x1E0);
        search->setText(QStringLiteral("801"));
        QCOMPARE(view->list()->model()->rowCount(), 1);
        search->setText(QStringLiteral("802"));
        QCOMPARE(view->list()->model()->rowCount(), 0);
        search->setText(QStringLiteral("xyz"));
        QCOMPARE(view->list()->model()->rowCount(), 3);

        // Return in the field jumps: the window stays, the keyboard on the zones. From there Return closes it, as
        // "Fermer" does.
        QTest::keyClick(search->lineEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->focusWidget(), view->list());
        QTest::keyClick(view->list(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view);
        QVERIFY(!bar->diffView());

        // Every opening starts with an empty field.
        zonesButton(*bar)->click();
        QVERIFY(bar->diffView());
        QVERIFY(bar->diffView()->jumpTo().isEmpty());
        bar->diffView()->findChild<QPushButton*>(QStringLiteral("closeDiff"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!bar->diffView());
    }
};

// Run in Belgian French whatever the machine's locale (tst_NumbersInCLocale runs in the C locale); ctest also sets it
// before the program starts.
int main(int argc, char** argv)
{
    qputenv("LC_ALL", "fr_BE.UTF-8");
    QApplication app(argc, argv);
    TestCompareBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CompareBar.moc"

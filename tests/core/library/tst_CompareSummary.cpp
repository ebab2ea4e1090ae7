/*
 * Checks the French summary shown for a file comparison: its message, icon and tone, the
 * percentage, the button text, and the choice of the two files to compare. Results are built by
 * hand from sizes and counts, so no file is read. A missing result means the comparison is still
 * running; otherwise different sizes, no change and some changes lead to different messages.
 * Numbers follow the locale passed in, while the wording stays French.
 */
#include "library/CompareSummary.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/TuneFile.h"

#include <QTest>

using FileStore::DiffResult;

namespace {

// Fixed locales keep the expected separators independent of the machine's settings.
const QLocale french(QLocale::French, QLocale::Belgium);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// The list of regions stays empty even when a count is given, as the summary is expected to work
// from the numbers alone.
DiffResult result(qint64 sizeA, qint64 sizeB, qint64 changed, qint64 regionCount = 0)
{
    DiffResult made;
    made.sizeA = sizeA;
    made.sizeB = sizeB;
    made.changedBytes = changed;
    made.regionCount = regionCount;
    return made;
}

} // namespace

class TestCompareSummary : public QObject {
    Q_OBJECT

private slots:
    void summaries_data()
    {
        QTest::addColumn<std::optional<DiffResult>>("outcome");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("tone");
        // The tone travels through the table as an int and is converted the same way in
        // summaries().
        const int muted = int(CompareSummary::Tone::muted);
        const int accent = int(CompareSummary::Tone::accent);
        const int success = int(CompareSummary::Tone::success);
        const QString warning = QStringLiteral("exclamationmark.triangle.fill");
        const QString identical = QStringLiteral("Attention : les fichiers avant et après sont identiques.");

        QTest::newRow("waiting") << std::optional<DiffResult>() << french << QStringLiteral("Analyse des fichiers…")
                                 << QStringLiteral("hourglass") << muted;
        // Sizes are in decimal units: 2097152 bytes are 2.097 million, shown as 2,1, and 1048576
        // are shown as 1,0. The first file of the comparison stands before the arrow.
        QTest::newRow("sizes differ, stock read first")
            << std::optional(result(2'097'152, 1'048'576, 0)) << french
            << QStringLiteral("Tailles différentes : 2,1\u00A0Mo → 1,0\u00A0Mo (lecture partielle ou format différent)")
            << warning << accent;
        // Equal sizes without a change are a warning, not a success, because a tuned file should
        // differ from the stock one.
        QTest::newRow("identical") << std::optional(result(4096, 4096, 0)) << french << identical << warning << accent;
        // With a size of zero there is nothing to divide by, so this case must be settled before a
        // percentage is worked out.
        QTest::newRow("two empty files") << std::optional(result(0, 0, 0)) << french << identical << warning << accent;
        // 1 of 800 is 0.125 %: ties go to the even digit.
        QTest::newRow("half-even down") << std::optional(result(800, 800, 1, 1)) << french
                                        << QStringLiteral("Même taille (800\u00A0octets) · 1 octets modifiés (0,12 %)")
                                        << QStringLiteral("checkmark.seal.fill") << success;
        // 3 of 800 is 0.375 %, a tie that goes up to the even 8. Together with the row above,
        // which goes down, it tells this rule from always rounding up or always cutting off.
        QTest::newRow("half-even up") << std::optional(result(800, 800, 3, 1)) << french
                                      << QStringLiteral("Même taille (800\u00A0octets) · 3 octets modifiés (0,38 %)")
                                      << QStringLiteral("checkmark.seal.fill") << success;
        // 84213 of 8388608 is 1.0039 %, and both decimals are kept even when they are zeros. The
        // 9712 regions do not appear in this message.
        QTest::newRow("grouped count, user's locale")
            << std::optional(result(8'388'608, 8'388'608, 84'213, 9712)) << english
            << QStringLiteral("Même taille (8.4\u00A0Mo) · 84,213 octets modifiés (1.00 %)")
            << QStringLiteral("checkmark.seal.fill") << success;
        // French groups digits with the narrow no-break space U+202F, while the unit is preceded
        // by the ordinary no-break space U+00A0.
        QTest::newRow("grouped count, French")
            << std::optional(result(8'388'608, 8'388'608, 84'213, 9712)) << french
            << QStringLiteral("Même taille (8,4\u00A0Mo) · 84\u202F213 octets modifiés (1,00 %)")
            << QStringLiteral("checkmark.seal.fill") << success;
    }

    void summaries()
    {
        QFETCH(std::optional<DiffResult>, outcome);
        QFETCH(QLocale, locale);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        QFETCH(int, tone);
        const CompareSummary::Summary summary = CompareSummary::of(outcome, locale);
        QCOMPARE(summary.message, message);
        QCOMPARE(summary.icon, icon);
        QCOMPARE(int(summary.tone), tone);
    }

    void percentageAndButton()
    {
        // The percentage comes back without its sign, which the message adds. The arguments are
        // the changed bytes, then the size.
        QCOMPARE(CompareSummary::percentage(1, 800, french), QStringLiteral("0,12"));
        QCOMPARE(CompareSummary::percentage(800, 800, french), QStringLiteral("100,00"));
        QCOMPARE(CompareSummary::percentage(1, 3, english), QStringLiteral("33.33"));
        QCOMPARE(CompareSummary::buttonText(9712, french), QStringLiteral("Voir les 9\u202F712 zones modifiées"));
        // The wording does not change for a count of one.
        QCOMPARE(CompareSummary::buttonText(1, english), QStringLiteral("Voir les 1 zones modifiées"));
    }

    // The latest stock read and the latest tuned file; none unless both kinds are there.
    void pairOfLatestFiles()
    {
        auto job = std::make_shared<Job>();
        FileOwner owner(job);
        // The minute sets the time of adding, so files can be appended in any order and still have
        // a clear latest one.
        const auto add = [&](FileKind kind, const QString& name, const QString& digest, int minute) {
            auto file = std::make_shared<TuneFile>(kind, name, QStringLiteral("x/") + name, 1, digest);
            file->setAddedAt(QDateTime(QDate(2026, 1, 5), QTime(8, minute)));
            owner.append(file);
        };
        add(FileKind::original, QStringLiteral("old-stock.bin"), QStringLiteral("a1"), 0);
        // One stock file alone makes no pair.
        QVERIFY(!CompareSummary::pair(owner));
        add(FileKind::original, QStringLiteral("new-stock.bin"), QStringLiteral("a2"), 5);
        // Added at 08:03, before the newest stock file at 08:05: the latest is sought within each
        // kind, without comparing the two kinds.
        add(FileKind::modified, QStringLiteral("tuned.bin"), QStringLiteral("b1"), 3);
        // The newest file of all, at 08:09, but its kind takes no part in the pair.
        add(FileKind::other, QStringLiteral("log.csv"), QStringLiteral("c1"), 9);
        const auto pair = CompareSummary::pair(owner);
        QVERIFY(pair);
        QCOMPARE(pair->names(), QStringLiteral("new-stock.bin ↔ tuned.bin"));
        // The key joins the digests, stock first, so it changes when either file's digest does.
        QCOMPARE(pair->key(), QStringLiteral("a2b1"));
    }
};

QTEST_GUILESS_MAIN(TestCompareSummary)
#include "tst_CompareSummary.moc"

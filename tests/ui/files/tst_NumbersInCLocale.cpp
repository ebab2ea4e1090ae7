/*
 * Checks that sizes, counts, percentages and mileage keep their Belgian French form when Qt's
 * default locale is C. Each table row names a text to produce; the test builds it through a helper
 * or VehicleCard and compares it with the exact expected characters, special spaces included.
 */
#include "FilesHarness.h"

#include "files/CompareBar.h"
#include "files/HexDiffView.h"
#include "vehicles/VehicleCard.h"

#include <QLabel>
#include <QLocale>

namespace {

// The comparison of a stock read of 800 bytes with its tuned file, one byte apart, as the job's bar shows it.
QString comparisonBar()
{
    FilesHarness h;
    const QByteArray stock(800, 'a');
    QByteArray tuned = stock;
    tuned[100] = 'b';
    h.store(FileOwner(h.job), FileKind::original, QStringLiteral("stock.bin"), stock, 1);
    h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("stage1.bin"), tuned, 2);
    auto* bar = new CompareBar(h.environment(), h.context(), FileOwner(h.job), &h.window);
    h.window.show();
    auto* message = bar->findChild<QLabel*>(QStringLiteral("compareMessage"));
    // The result arrives asynchronously, hence the wait of up to 20 seconds. QVERIFY cannot be
    // used in a function that returns a value, so a failure comes back as a text that matches no
    // expected row.
    if (!message || !QTest::qWaitFor([bar] { return bool(bar->result()); }, 20000))
        return QStringLiteral("no comparison");
    return message->text();
}

// The list of regions stays empty: the summary is checked from the totals alone. 2,100,000 bytes
// give 2,1 Mo because a Mo counts as 1,000,000 bytes.
QString byteComparison(qint64 regions, qint64 changed)
{
    FileStore::DiffResult result;
    result.sizeA = result.sizeB = 2'100'000;
    result.changedBytes = changed;
    result.regionCount = regions;
    return HexDiffView(result, QStringLiteral("stock.bin"), QStringLiteral("stage1.bin")).summaryText();
}

} // namespace

// Run on a machine whose locale is C (the tests' LANG), with Qt's default locale C as well: what the program shows
// is still written as Belgians write it.
class TestNumbersInCLocale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
        // The default is process-wide: any QLocale built without arguments now follows C, which
        // would write 2.1 instead of 2,1.
        QLocale::setDefault(QLocale::c());
    }

    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void writtenTheBelgianWay_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("byte comparison") << QStringLiteral("comparison")
                                         << QStringLiteral("3 zones · 92 octets modifiés sur 2,1\u00A0Mo");
        QTest::newRow("byte comparison in thousands") << QStringLiteral(
            "large comparison") << QStringLiteral("1\u202F204 zones · 12\u202F345 octets modifiés sur 2,1\u00A0Mo");
        // 1 byte of 800 is 0.125 %, halfway between two roundings; the expected text settles on
        // 0,12.
        QTest::newRow("comparison bar") << QStringLiteral("bar")
                                        << QStringLiteral("Même taille (800\u00A0octets) · 1 octets modifiés (0,12 %)");
        QTest::newRow("mileage") << QStringLiteral("mileage") << QStringLiteral("98\u202F500 km");
    }

    void writtenTheBelgianWay()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QString text;
        if (shown == u"comparison")
            text = byteComparison(3, 92);
        else if (shown == u"large comparison")
            text = byteComparison(1204, 12345);
        else if (shown == u"bar")
            text = comparisonBar();
        else if (shown == u"mileage")
            text = VehicleCard::mileageText(98500);
        // A row whose tag matches no branch leaves the text empty and fails here.
        QCOMPARE(text, expected);
    }
};

QTEST_MAIN(TestNumbersInCLocale)
#include "tst_NumbersInCLocale.moc"

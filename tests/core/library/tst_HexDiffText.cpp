/*
 * Checks the texts and the zone list that HexDiffText builds from a file comparison. The checks
 * hand it small regions made in memory, so no file is read or compared here. One table of typed
 * addresses runs through the filter that drops zones lying before the address; the other slots pin
 * address parsing at the limits of qint64, the coloured hex pieces, and the French header and
 * length texts. The slots share no state and can run in any order.
 */
#include "library/HexDiffText.h"

#include <QTest>

using FileStore::DiffRegion;
using FileStore::DiffResult;

namespace {

// Both byte samples stay empty, because the filter rows built on this compare offsets alone.
DiffRegion zone(qint64 offset, qint64 length, qint64 changed = 1)
{
    return DiffRegion{offset, length, changed, {}, {}};
}

QList<qint64> offsets(const QList<DiffRegion>& regions)
{
    QList<qint64> listed;
    for (const DiffRegion& region : regions)
        listed << region.offset;
    return listed;
}

} // namespace

class TestHexDiffText : public QObject {
    Q_OBJECT

private slots:
    // Zones at 0x100 (16 bytes, to 0x10F), 0x1A0 (32 bytes, to 0x1BF) and 0x400 (1 byte).
    void addressFilter_data()
    {
        // QFETCH looks columns up by these names, and addressFilter runs once for each row below.
        // Text that gives no address is expected to leave the list whole rather than empty it.
        QTest::addColumn<QString>("jumpTo");
        QTest::addColumn<QList<qint64>>("listed");
        const QList<qint64> all{0x100, 0x1A0, 0x400};
        const QList<qint64> fromSecond{0x1A0, 0x400};
        QTest::newRow("empty") << QString() << all;
        QTest::newRow("spaces") << QStringLiteral("   ") << all;
        QTest::newRow("0x alone") << QStringLiteral("0x") << all;
        QTest::newRow("not hexadecimal") << QStringLiteral("xyz") << all;
        QTest::newRow("negative") << QStringLiteral("-10") << all;
        QTest::newRow("1A0") << QStringLiteral("1A0") << fromSecond;
        QTest::newRow("0x1a0") << QStringLiteral("0x1a0") << fromSecond;
        QTest::newRow("0X1A0 with spaces and tabs") << QStringLiteral(" \t0X1A0  ") << fromSecond;
        QTest::newRow("plus sign") << QStringLiteral("+1a0") << fromSecond;
        // 0x1BF is the last byte of the second zone (0x1A0 + 32 - 1), so that zone is still
        // listed.
        QTest::newRow("inside a zone") << QStringLiteral("1BF") << fromSecond;
        QTest::newRow("at a zone's first byte") << QStringLiteral("100") << all;
        // A zone's end is exclusive: 0x100 + 16 = 0x110 is already past the first zone, which
        // drops out.
        QTest::newRow("between zones") << QStringLiteral("110") << fromSecond;
        // The last zone covers just 0x400, so its end 0x401 leaves nothing to list.
        QTest::newRow("at the last zone's end") << QStringLiteral("401") << QList<qint64>{};
        QTest::newRow("past every zone") << QStringLiteral("FFFFFF") << QList<qint64>{};
        QTest::newRow("line break is no blank") << QStringLiteral("1a0\n") << all;
        QTest::newRow("hex then garbage") << QStringLiteral("1a0g") << all;
        QTest::newRow("sign alone") << QStringLiteral("-") << all;
        QTest::newRow("largest address") << QStringLiteral("7fffffffffffffff") << QList<qint64>{};
        // This is 2^63, one more than qint64 can hold, so it counts as no address; the row above
        // is the largest that does.
        QTest::newRow("overflow") << QStringLiteral("8000000000000000") << all;
        // This one does parse, as addressReading shows, but every zone lies after it, so the
        // result is also the whole list.
        QTest::newRow("smallest address") << QStringLiteral("-8000000000000000") << all;
        QTest::newRow("full-width digits") << QStringLiteral("１A0") << all;
    }

    void addressFilter()
    {
        QFETCH(QString, jumpTo);
        QFETCH(QList<qint64>, listed);
        const QList<DiffRegion> regions{zone(0x100, 16), zone(0x1A0, 32), zone(0x400, 1)};
        QCOMPARE(offsets(HexDiffText::listed(regions, jumpTo)), listed);
    }

    void addressReading()
    {
        // A doubled prefix is still read, as 0x10 = 16.
        QCOMPARE(HexDiffText::address(QStringLiteral("0x0x10")), std::optional<qint64>(16));
        QCOMPARE(HexDiffText::address(QStringLiteral("-0x10")), std::optional<qint64>(-16));
        QCOMPARE(HexDiffText::address(QStringLiteral("-8000000000000000")),
            std::optional<qint64>(std::numeric_limits<qint64>::min()));
        // One below the smallest qint64, so there is no value; the next text, 2^64, is too large
        // in the same way.
        QCOMPARE(HexDiffText::address(QStringLiteral("-8000000000000001")), std::nullopt);
        QCOMPARE(HexDiffText::address(QStringLiteral("10000000000000000")), std::nullopt);
    }

    // A zone of 100 bytes: 64 shown on four lines of 16, then 36 more.
    void hundredByteZone()
    {
        QByteArray before(64, '\x11');
        QByteArray after = before;
        after[0] = '\x22';
        after[63] = '\xAB';
        const DiffRegion region{0x1A0, 100, 2, before, after};
        const auto pieces = HexDiffText::pieces(region.after, region.before);
        QCOMPARE(pieces.size(), 64);
        QString text;
        QList<int> marked;
        for (int i = 0; i < pieces.size(); ++i) {
            text += pieces[i].text;
            if (pieces[i].differs)
                marked << i;
        }
        // The line break belongs to the last piece of a line, and the 64th byte gets one too: 64 /
        // 16 = 4 breaks, not 3.
        QCOMPARE(text.count(u'\n'), 4);
        QVERIFY(text.endsWith(QStringLiteral("11 AB\n")));
        QVERIFY(text.startsWith(QStringLiteral("22 11 11")));
        // Section 1 is the second line. Its sixteenth byte is followed by the break alone, without
        // the usual space.
        QCOMPARE(text.section(u'\n', 1, 1), QStringLiteral("11 ").repeated(15) + QStringLiteral("11"));
        QCOMPARE(marked, (QList<int>{0, 63}));
        QCOMPARE(HexDiffText::lineCount(64), 4);
        // The remainder is the zone's length less the bytes held: 100 - 64 = 36.
        QCOMPARE(HexDiffText::moreText(region), QStringLiteral("… 36 octets de plus"));
        QCOMPARE(HexDiffText::lengthText(region), QStringLiteral("100 o · 2 modifiés"));
        QCOMPARE(HexDiffText::offsetText(region.offset), QStringLiteral("0x000001A0"));
        // Eight digits are a minimum width, so a nine-digit offset is not cut.
        QCOMPARE(HexDiffText::offsetText(0x1'2345'6789LL), QStringLiteral("0x123456789"));

        QCOMPARE(HexDiffText::moreText(DiffRegion{0, 64, 1, before, after}), QString());
    }

    // One differing byte: one marked piece in each line, at the same place; a shorter other side marks nothing.
    void singleByte()
    {
        const DiffRegion region{5, 1, 1, QByteArray("\x0f", 1), QByteArray("\xf0", 1)};
        QCOMPARE(HexDiffText::lengthText(region), QStringLiteral("1 o · 1 modifiés"));
        QCOMPARE(HexDiffText::pieces(region.before, region.after),
            (QList<HexDiffText::Piece>{{QStringLiteral("0F "), true}}));
        QCOMPARE(HexDiffText::pieces(region.after, region.before),
            (QList<HexDiffText::Piece>{{QStringLiteral("F0 "), true}}));
        QCOMPARE(HexDiffText::pieces(QByteArray("\x01\x02", 2), QByteArray("\x01", 1)),
            (QList<HexDiffText::Piece>{{QStringLiteral("01 "), false}, {QStringLiteral("02 "), false}}));
        QVERIFY(HexDiffText::pieces(QByteArray(), region.after).isEmpty());
    }

    void headerTexts()
    {
        DiffResult result;
        result.sizeA = result.sizeB = 8'388'608;
        result.changedBytes = 84'213;
        result.regionCount = 9712;
        // Two zones are held out of 9712 counted, which is what makes limitNote speak.
        result.regions = {DiffRegion{0, 1, 1, {}, {}}, DiffRegion{40, 1, 1, {}, {}}};
        const QLocale french(QLocale::French, QLocale::Belgium);
        // Megabytes are decimal: 8388608 / 1000000 rounds to 8,4.
        QCOMPARE(HexDiffText::summary(result, french),
            QStringLiteral("9\u202F712 zones · 84\u202F213 octets modifiés sur 8,4\u00A0Mo"));
        QCOMPARE(HexDiffText::limitNote(result, french), QStringLiteral("Affichage limité aux 2 premières zones"));
        // The locale changes the separators, while the wording stays French.
        QCOMPARE(HexDiffText::summary(result, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("9,712 zones · 84,213 octets modifiés sur 8.4\u00A0Mo"));
        result.regionCount = 2;
        QCOMPARE(HexDiffText::limitNote(result, french), QString());
    }
};

QTEST_GUILESS_MAIN(TestHexDiffText)
#include "tst_HexDiffText.moc"

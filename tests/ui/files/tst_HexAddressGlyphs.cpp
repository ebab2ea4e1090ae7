#include "files/HexDiffView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/SearchField.h"

#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// The glyphs a text is drawn with in that font, after shaping (ligatures and contextual alternates applied).
QList<quint32> shaped(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

// The glyph of a lone "x", as the font maps the letter before any shaping.
quint32 letterX(const QFont& font)
{
    const QList<quint32> glyphs = QRawFont::fromFont(font).glyphIndexesForString(QStringLiteral("x"));
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

} // namespace

class TestHexAddressGlyphs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The interface font draws the x between two digits as a multiplication sign: the fault the address field
    // must not show.
    void theInterfaceFontTurnsXIntoATimesSign()
    {
        const QFont inter = Fonts::font(13);
        const QList<quint32> glyphs = shaped(QStringLiteral("0x10"), inter);
        QCOMPARE(glyphs.size(), 4);
        QVERIFY(glyphs.at(1) != letterX(inter));
    }

    // "0x100000" typed in the jump field shows its x as the letter x.
    void theJumpFieldShowsTheLetter()
    {
        HexDiffView view(FileStore::DiffResult(), QStringLiteral("stock.bin"), QStringLiteral("tuned.bin"));
        QLineEdit* field = view.findChild<SearchField*>(QStringLiteral("jumpTo"))->lineEdit();
        field->setText(QStringLiteral("0x100000"));
        const QFont shown = field->font();
        const QList<quint32> glyphs = shaped(field->text(), shown);
        QCOMPARE(glyphs.size(), 8);
        QCOMPARE(glyphs.at(1), letterX(shown));
        QVERIFY(letterX(shown) != 0);
    }
};

QTEST_MAIN(TestHexAddressGlyphs)
#include "tst_HexAddressGlyphs.moc"

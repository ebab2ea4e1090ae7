/*
 * Checks the table that maps symbol names to glyphs of an icon font, from several sides. The names
 * listed here and those found by scanning the source folder must have a glyph, the font must hold
 * the characters, and the codepoints must agree with the font's own list of names. The last tests
 * look at the table's order and at the pixels of a drawn symbol. Two installed files are read: a
 * missing font fails its test, while a missing name list skips its own.
 */
#include "kit/Fonts.h"
#include "kit/Icons.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Every symbol the screens of the application draw.
const char16_t* const symbolsInUse[] = {
    u"arrow.down.circle.fill",
    u"arrow.down.doc",
    u"arrow.down.doc.fill",
    u"arrow.right",
    u"arrow.right.doc.on.clipboard",
    u"arrow.triangle.2.circlepath",
    u"arrow.uturn.backward",
    u"arrow.uturn.backward.circle",
    u"bell.badge.fill",
    u"bell.fill",
    u"bolt.car",
    u"bolt.fill",
    u"building.2.fill",
    u"building.columns.fill",
    u"calendar",
    u"car.fill",
    u"car.side",
    u"car.side.fill",
    u"chart.bar.fill",
    u"chart.line.uptrend.xyaxis",
    u"chart.xyaxis.line",
    u"checkmark",
    u"checkmark.circle.fill",
    u"checkmark.icloud.fill",
    u"checkmark.seal.fill",
    u"chevron.left",
    u"chevron.right",
    u"circle.fill",
    u"circle.lefthalf.filled",
    u"clock.fill",
    u"cpu",
    u"desktopcomputer",
    u"doc.fill",
    u"doc.on.doc",
    u"doc.on.doc.fill",
    u"doc.richtext",
    u"doc.text",
    u"doc.text.fill",
    u"ellipsis",
    u"ellipsis.circle",
    u"envelope",
    u"envelope.badge.fill",
    u"eurosign",
    u"eurosign.circle.fill",
    u"exclamationmark.circle.fill",
    u"exclamationmark.icloud.fill",
    u"exclamationmark.triangle",
    u"exclamationmark.triangle.fill",
    u"externaldrive.badge.icloud",
    u"externaldrive.fill",
    u"folder",
    u"gauge.with.dots.needle.67percent",
    u"gearshape",
    u"globe",
    u"globe.europe.africa.fill",
    u"hourglass",
    u"icloud.slash.fill",
    u"info.circle.fill",
    u"iphone",
    u"link",
    u"list.bullet.rectangle",
    u"lock.fill",
    u"magnifyingglass",
    u"network",
    u"note.text",
    u"paintpalette.fill",
    u"paperclip",
    u"paperplane.fill",
    u"pencil",
    u"person.2.fill",
    u"person.badge.plus",
    u"person.crop.circle.badge.plus",
    u"person.crop.rectangle.stack",
    u"person.fill",
    u"phone.fill",
    u"photo",
    u"photo.badge.plus",
    u"photo.on.rectangle.angled",
    u"plus",
    u"slider.horizontal.3",
    u"sparkles",
    u"square.and.arrow.down",
    u"square.and.arrow.down.fill",
    u"square.and.arrow.up",
    u"square.split.2x1",
    u"tablecells",
    u"text.alignleft",
    u"trash",
    u"tray.and.arrow.down",
    u"tray.and.arrow.down.fill",
    u"tray.full.fill",
    u"wrench.and.screwdriver.fill",
    u"xmark",
    u"xmark.circle.fill",
};

const QString symbolFontFile
    = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString glyphNamesFile = QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");

// Starts from the test data folder given by the build and climbs two levels: /p/tests/data becomes
// /p/tests/data/../../src, which cleanPath shortens to /p/src. Moving the data folder to another
// depth would break this.
QString sourceFolder()
{
    return QDir::cleanPath(QStringLiteral(MERVALON_TEST_DATA_DIR "/../../src"));
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Fonts::load()); }

    void everySymbolInUseHasAGlyphOfTheFont()
    {
        // The font file is opened directly, without going through the application's fonts, so a
        // character supplied by a fallback font cannot hide a missing glyph. The size has no
        // influence on which characters are supported.
        const QRawFont font(symbolFontFile, 24);
        QVERIFY(font.isValid());
        for (const char16_t* name : symbolsInUse) {
            // Two separate failures are told apart: a name the table does not know, and a name
            // whose codepoint the font has no glyph for.
            const std::optional<char32_t> glyph = Icons::glyph(QStringView(name));
            QVERIFY2(glyph, qPrintable(QStringLiteral("no glyph for %1").arg(QStringView(name))));
            QVERIFY2(font.supportsCharacter(uint(*glyph)), qPrintable(QStringView(name).toString()));
        }
    }

    // The codepoints of the table are the font's own for the glyph names it gives.
    void codepointsMatchTheGlyphNames()
    {
        QFile file(glyphNamesFile);
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("the list of glyph names of the symbol font is not installed");
        const QString text = QString::fromUtf8(file.readAll());
        QHash<QString, uint> codepoints;
        // Reads entries of the form "some_name": e1a, with the name as the first capture and the
        // hexadecimal codepoint as the second; e1a becomes 3610. The multiline option lets ^ match
        // at the start of each line and not just of the text. The comma is required for an entry
        // to be read.
        const QRegularExpression entry(
            QStringLiteral("^\\s*\"([a-z0-9_]+)\":\\s*([0-9a-f]+),"), QRegularExpression::MultilineOption);
        for (auto match = entry.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            codepoints.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
        }
        // If the file were laid out differently, the pattern would match nothing; this reports
        // that directly instead of blaming the first symbol of the table.
        QVERIFY(!codepoints.isEmpty());
        for (const Icons::Symbol& symbol : Icons::symbols()) {
            const QString glyphName = QString::fromUtf16(symbol.glyphName);
            // Tested before the comparison because value() returns 0 for a name that is not there,
            // which would read as a wrong codepoint instead of an unknown name.
            QVERIFY2(codepoints.contains(glyphName), qPrintable(glyphName));
            QCOMPARE(uint(symbol.codepoint), codepoints.value(glyphName));
        }
    }

    // Symbol names are written in the code where a kit component or Icons takes them; each must be in the table.
    void everySymbolNamedInTheCodeHasAGlyph()
    {
        // Selects the lines worth looking at. The search goes line by line, so a symbol's name is
        // checked when it stands on the same line as one of these words.
        const QRegularExpression symbolCall(QStringLiteral(
            "(Icons::|systemImage|SymbolView|SectionTitle|StatCard|EmptyStateView|IconButton|ButtonStyle::apply)"));
        // Takes quoted lower-case words and digits joined by dots, such as "car.fill". A label
        // like "Modifier" is passed over for its capital, and texts with spaces or accents do not
        // match either. Any other literal of this form on a selected line is treated as a symbol
        // name and must be in the table.
        const QRegularExpression literal(QStringLiteral("\"([a-z0-9]+(?:\\.[a-z0-9]+)*)\""));
        int found = 0;
        QDirIterator files(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The slash is part of the comparison, so a file whose name merely ends in Icons.cpp
            // is still scanned.
            if (path.endsWith(QStringLiteral("/Icons.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (const QString& line : lines) {
                if (!line.contains(symbolCall))
                    continue;
                for (auto match = literal.globalMatch(line); match.hasNext();) {
                    const QString name = match.next().captured(1);
                    ++found;
                    QVERIFY2(Icons::glyph(name), qPrintable(QStringLiteral("%1 names \"%2\"").arg(path, name)));
                }
            }
        }
        // A wrong folder or a pattern that no longer matches would leave nothing to check and let
        // the test pass; at least one name has to be found.
        QVERIFY(found > 0);
    }

    void tableIsSortedAndWithoutRepeats()
    {
        const auto& table = Icons::symbols();
        // A strict comparison of neighbours covers order and repeats at once: two equal names fail
        // it just as two swapped ones do. A name that begins another comes first, so
        // arrow.down.doc precedes arrow.down.doc.fill.
        for (std::size_t i = 1; i < table.size(); ++i)
            QVERIFY2(QStringView(table[i - 1].name) < QStringView(table[i].name),
                qPrintable(QStringView(table[i].name).toString()));
    }

    void drawsTheGlyphInTheColour()
    {
        const QColor colour(238, 90, 14);
        const QImage image = Icons::pixmap(u"magnifyingglass", colour, 24).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully opaque pixels are compared. Those on the smoothed edge are partly
                // transparent, and their colour can be off by rounding.
                if (pixel.alpha() == 255) {
                    ++painted;
                    QCOMPARE(pixel.rgb(), colour.rgb());
                }
            }
        }
        // Keeps the loop from passing on an empty picture, where no pixel would have been
        // compared.
        QVERIFY(painted > 20);

        // Has to be announced before the call that logs it. The message is required as well as
        // silenced: the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "Icons: no glyph for the symbol \"no.such.symbol\"");
        const QImage nothing = Icons::pixmap(u"no.such.symbol", colour, 24).toImage();
        for (int y = 0; y < nothing.height(); ++y) {
            for (int x = 0; x < nothing.width(); ++x)
                QCOMPARE(nothing.pixelColor(x, y).alpha(), 0);
        }
    }
};

QTEST_MAIN(TestIcons)
#include "tst_Icons.moc"

/*
 * Checks the helpers behind Text, UuidText and Rounding against tables of literal inputs and
 * results, and checks folding straight into UTF-8 against folding first and encoding afterwards.
 * Qt Test runs a slot once for each row that the slot of the same name ending in _data has filled,
 * and the slot fetches the columns by their names. The tests share no state, so they can run in
 * any order. Only strings and numbers are involved, so the program runs without a GUI application.
 */
#include "platform/Rounding.h"
#include "platform/Text.h"
#include "platform/UuidText.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestText : public QObject {
    Q_OBJECT

private slots:
    void joinPresent_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("all empty") << QStringList{QString(), QStringLiteral("")} << QString();
        QTest::newRow("one") << QStringList{QStringLiteral("Dupont")} << QStringLiteral("Dupont");
        QTest::newRow("gaps") << QStringList{QString(), QStringLiteral("Golf"), QString(), QStringLiteral("1-ABC-123"),
            QString()} << QStringLiteral("Golf · 1-ABC-123");
        QTest::newRow("every one") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                   << QStringLiteral("a · b · c");
    }

    void joinPresent()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, joined);
        const QString made = Text::joinPresent(texts, QStringLiteral(" · "));
        QCOMPARE(made, joined);
        // A null and an empty QString compare equal, so the nullness is compared apart: with no
        // text to show, the result must be null and not just empty.
        QCOMPARE(made.isNull(), joined.isNull());
    }

    // The texts of several records written end to end: each is joined as joinPresent joins it, with no glue before
    // its first text, and one joined in several calls reads as one joined in one.
    void appendPresent()
    {
        QString texts = QStringLiteral("Dupont");
        // The second argument is where this record's text begins. It equals the current size here,
        // so "Golf" follows "Dupont" without glue, and the null texts leave no glue behind.
        Text::appendPresent(texts, texts.size(), {QString(), u"Golf", QString(), u"1-ABC-123"}, u" · ");
        QCOMPARE(texts, QStringLiteral("DupontGolf · 1-ABC-123"));
        const qsizetype from = texts.size();
        Text::appendPresent(texts, from, {QString(), QString()}, u" · ");
        QCOMPARE(texts.size(), from);
        // Both calls pass the same start. The first finds nothing after it and writes "a" alone;
        // the second finds "a" there and writes the glue before "b".
        Text::appendPresent(texts, from, {u"a"}, u" · ");
        Text::appendPresent(texts, from, {QString(), u"b"}, u" · ");
        QCOMPARE(texts.sliced(from), QStringLiteral("a · b"));
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        // The counts are of characters as a reader sees them. The flag is two code points in four
        // UTF-16 units and the family three emoji held by two joiners in eight units, yet each
        // counts as one.
        QTest::newRow("empty") << "" << qsizetype(0);
        QTest::newRow("ascii") << "F2025" << qsizetype(5);
        QTest::newRow("combining accent") << "e\u0301" << qsizetype(1);
        QTest::newRow("flag") << "🇧🇪" << qsizetype(1);
        QTest::newRow("family") << "👨‍👩‍👧" << qsizetype(1);
    }

    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(Text::graphemeCount(text), count);
    }

    void leftGraphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("kept");
        QTest::newRow("shorter than the count") << "abc" << qsizetype(5) << "abc";
        QTest::newRow("cut") << "abcdef" << qsizetype(4) << "abcd";
        QTest::newRow("none") << "abc" << qsizetype(0) << "";
        // Three characters are four code units here. A cut after three units would leave half of
        // the first car's surrogate pair.
        QTest::newRow("emoji not split") << "ab🚗🚗" << qsizetype(3) << "ab🚗";
        QTest::newRow("combining accent kept with its letter") << "e\u0301e\u0301" << qsizetype(1) << "e\u0301";
        QTest::newRow("family counts once") << "👨‍👩‍👧x" << qsizetype(1) << "👨‍👩‍👧";
        // The text has eight code units but two characters, so a count of 3 keeps it whole.
        // Comparing the count with size() would not show that nothing has to be cut.
        QTest::newRow("more code units than characters") << "🇧🇪🇧🇪" << qsizetype(3) << "🇧🇪🇧🇪";
    }

    void leftGraphemes()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QFETCH(QString, kept);
        QCOMPARE(Text::leftGraphemes(text, count), kept);
    }

    void foldedInUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("ascii") << "Garage DUBOIS, 1-ABC-123 (VF1RFB00123456789)";
        QTest::newRow("accents") << "Liège LIÈGE Čapek Ångström Ñandú Ÿ Ðœ";
        QTest::newRow("sharp s") << "Straße STRASSE \u1E9E";
        QTest::newRow("ligatures") << "Œuvre ﬁn ﬀ Ĳ Ǆ ǅ ǆ";
        QTest::newRow("turkish dotless and dotted i") << "İstanbul ıi Iı İ";
        QTest::newRow("combining marks") << "e\u0301te\u0327 n\u0303 a\u0323\u0302 \u0345\u0301 o\u031B\u0301";
        QTest::newRow("emoji") << "🚗 Garage 👨‍👩‍👧 🇧🇪 ✔️";
        QTest::newRow("mixed scripts") << "Αθήνα ΣΊΣΥΦΟΣ Москва ЁЖ Ἀθῆναι שָׁלוֹם عَرَبِيّ 東京 한국어";
        QTest::newRow("punctuation and currency") << "l’atelier « 12,50 € » – … \u00A0\u2000\u2001 ₩ ™";
        // A surrogate without its partner has no UTF-8 form of its own, so both routes must
        // replace it in the same way.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x";
        QTest::newRow("fullwidth") << "ＡＢＣ１２３";
    }

    // The search folds every record's text in UTF-8 at once: the same bytes as the folded text's.
    void foldedInUtf8()
    {
        QFETCH(QString, text);
        // The buffer starts with bytes in it, so that a function that overwrote them instead of
        // appending would fail.
        QByteArray made("before ");
        Text::appendFolded(text, made);
        QCOMPARE(made, "before " + Text::folded(text).toUtf8());
    }

    void foldedInUtf8CharacterByCharacter()
    {
        QCOMPARE(Text::folded("Liège"), QStringLiteral("liege"));
        QCOMPARE(Text::folded("LIÈGE"), QStringLiteral("liege"));
        // Each character beside neighbours whose marks canonical ordering could move past its own, or that fold to
        // more than one character.
        const QStringList neighbours{"", "a", "e\u0301", "\u0327", "\u0345", "ß", "İ", "ǅ", "\u0F71"};
        for (char16_t unit = 1; unit < 0x2100; ++unit) {
            if (QChar::isSurrogate(unit))
                continue;
            for (const QString& neighbour : neighbours) {
                // The character stands between two copies of the neighbour, so one text tries it
                // both after and before that neighbour. The empty neighbour tries it alone.
                const QString text = neighbour + QChar(unit) + neighbour;
                QByteArray made;
                Text::appendFolded(text, made);
                QVERIFY2(made == Text::folded(text).toUtf8(), qPrintable(QString::number(unit, 16) + " " + text));
            }
        }
    }

    void trimming()
    {
        QCOMPARE(Text::trimSpaces(" \t\u00A0a b\u3000 "), QStringLiteral("a b"));
        // The newlines are outermost and trimSpaces does not take them, so the spaces inside them
        // stay too.
        QCOMPARE(Text::trimSpaces("\n a \n"), QStringLiteral("\n a \n"));
        QCOMPARE(Text::trimSpacesAndNewlines("\n\t a \r\n"), QStringLiteral("a"));
    }

    void uuidTexts()
    {
        const QString text = UuidText::make();
        QCOMPARE(text, text.toUpper());
        QCOMPARE(text.size(), 36);
        QVERIFY(UuidText::parseCanonical(text).has_value());
        QVERIFY(UuidText::parseCanonical(text.toLower()).has_value());
        // The last three are the valid text in braces, with a digit too many and after a space:
        // the whole text has to match, not a part of it.
        for (const QString& bad : QStringList{"", "..", "depenses", "a/b", "{" + text + "}", text + "0", " " + text})
            QVERIFY2(!UuidText::parseCanonical(bad).has_value(), qPrintable(bad));
    }

    void roundingHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("0.5") << 0.5 << qint64(1);
        QTest::newRow("-0.5") << -0.5 << qint64(-1);
        QTest::newRow("499.5") << 499.5 << qint64(500);
        // This row tells the rule from adding a half and rounding down, which would give -262.
        QTest::newRow("-262.5") << -262.5 << qint64(-263);
        QTest::newRow("0.49") << 0.49 << qint64(0);
        // A plain cast of these last three values to qint64 would be undefined. NaN has to give 0,
        // and a value out of range the nearest limit.
        QTest::newRow("nan") << std::nan("") << qint64(0);
        QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
        QTest::newRow("-huge") << -1e300 << std::numeric_limits<qint64>::min();
    }

    void roundingHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(Rounding::halfAwayFromZero(value), rounded);
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_Text.moc"

/*
 * Checks that a ShortText gives back and compares its text faithfully on both sides of its 23-byte
 * limit. Values are made from a QString and, where the text allows it, from UTF-8 bytes, and the
 * two must be equal. The round-trip rows are used again for copies and moves, and a separate table
 * sets pairs of texts against each other in both orders.
 */
#include "store/ShortText.h"

#include <QTest>

#include <memory>

namespace {

const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes in UTF-8, a surrogate pair in UTF-16

} // namespace

class tst_ShortText : public QObject {
    Q_OBJECT

private slots:
    // Texts on both sides of the 23 bytes a short text holds, counted in UTF-8 bytes rather than characters.
    void givesBackTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("short") << QStringLiteral("ori.bin");
        QTest::newRow("at the limit") << QString(23, u'a');
        QTest::newRow("one over") << QString(24, u'a');
        // 11 × 2 + 1 = 23 bytes in 12 characters. The next row also has 12 characters but takes 24
        // bytes, so counting characters would not separate them.
        QTest::newRow("accents at the limit") << QString(11, u'é') + u'a';
        QTest::newRow("accents one byte over") << QString(12, u'é');
        QTest::newRow("emoji at the limit") << QString(19, u'a') + emoji;
        // 20 + 4 = 24 bytes, though QString counts 22 units, which would seem to fit.
        QTest::newRow("emoji one byte over") << QString(20, u'a') + emoji;
        // Converting this to UTF-8 and back would put a replacement character in its place, so the
        // text cannot be kept that way.
        QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral(".bin");
        // The length has to be known apart from the bytes: stopping at the nul would give back
        // "a".
        QTest::newRow("nul character") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("long") << QString(300, u'x');
    }
    void givesBackTheText()
    {
        QFETCH(QString, text);
        const ShortText made(text);
        QCOMPARE(made.text(), text);
        QCOMPARE(made.text().isNull(), text.isNull());
        QVERIFY(made.equals(text));
        // One character more takes the 23-byte rows over the limit, so the value is also compared
        // with a text too long for the short form.
        QVERIFY(!made.equals(text + u'x'));
        // An empty text has no character to chop. In the emoji rows the chop splits the surrogate
        // pair, so the comparison must also cope with a text that UTF-8 cannot hold.
        if (!text.isEmpty())
            QVERIFY(!made.equals(QStringView(text).chopped(1)));
        // The store reads a cell's UTF-8 bytes; a null cell is no text at all, and UTF-8 holds no lone surrogate.
        if (!text.isNull() && text.isValidUtf16()) {
            const QByteArray utf8 = text.toUtf8();
            const ShortText read = ShortText::fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
            QCOMPARE(read.text(), text);
            // Zero bytes are an empty text, not a null one. QCOMPARE alone would let a null pass.
            QVERIFY(!read.text().isNull());
            QVERIFY(read == made);
        }
    }

    // Copies and moves, over a value of each form, hold the text on their own: the one they came from may change or
    // go without touching them.
    void copiesKeepTheText_data() { givesBackTheText_data(); }
    void copiesKeepTheText()
    {
        QFETCH(QString, text);
        // One over the limit, one under it and a null, so assignments go between the forms both
        // ways.
        const QString others[] = {QString(40, u'b'), QStringLiteral("autre"), QString()};
        for (const QString& other : others) {
            auto made = std::make_unique<ShortText>(text);
            ShortText copied(*made);
            ShortText assigned(other);
            assigned = *made;
            ShortText overwritten(text);
            overwritten = ShortText(other);
            *made = ShortText(other);
            // The copies are read after their source has been overwritten and destroyed, so they
            // must own what they hold.
            made.reset();
            QCOMPARE(copied.text(), text);
            QCOMPARE(copied.text().isNull(), text.isNull());
            QCOMPARE(assigned.text(), text);
            QCOMPARE(assigned.text().isNull(), text.isNull());
            QCOMPARE(overwritten.text(), other);
            ShortText moved(std::move(copied));
            ShortText moveAssigned(other);
            moveAssigned = std::move(assigned);
            QCOMPARE(moved.text(), text);
            QCOMPARE(moveAssigned.text(), text);
            QCOMPARE(moveAssigned.text().isNull(), text.isNull());
            const ShortText& self = moved;
            // Assignment to itself must not free the text before copying it.
            moved = self;
            QCOMPARE(moved.text(), text);
        }
    }

    // As QString compares, whichever form each side is held in.
    void comparesByText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same short") << QStringLiteral("ori.bin") << QStringLiteral("ori.bin") << true;
        QTest::newRow("other case") << QStringLiteral("ori.bin") << QStringLiteral("Ori.bin") << false;
        QTest::newRow("prefix") << QStringLiteral("ori.bin") << QStringLiteral("ori.bi") << false;
        QTest::newRow("same long") << QString(30, u'a') << QString(30, u'a') << true;
        // The same letter on either side of the limit: the two differ in length alone and are held
        // differently.
        QTest::newRow("short and long") << QString(23, u'a') << QString(24, u'a') << false;
        QTest::newRow("accents") << QStringLiteral("é.bin") << QStringLiteral("e.bin") << false;
        // Equal here, although the round trip above keeps the two apart through isNull.
        QTest::newRow("null and empty") << QString() << QStringLiteral("") << true;
        QTest::newRow("null and text") << QString() << QStringLiteral("a") << false;
    }
    void comparesByText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(ShortText(a) == ShortText(b), equal);
        // Swapped, because the two sides may be held in different forms and the answer must not
        // depend on which comes first.
        QCOMPARE(ShortText(b) == ShortText(a), equal);
        QCOMPARE(ShortText(a).equals(b), equal);
        QCOMPARE(ShortText(b).equals(a), equal);
    }
};

QTEST_GUILESS_MAIN(tst_ShortText)
#include "tst_ShortText.moc"

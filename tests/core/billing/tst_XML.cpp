/*
 * Checks the XML writer by comparing its whole output text, character by character. Opening an
 * element writes its start tag and raises the depth, a leaf is written on one line at the current
 * depth, and closing lowers the depth again, so the calls must nest as the elements do. Text and
 * attribute values go through the same escaping, which first drops the characters XML does not
 * allow. Amounts are written from whole cents with their currency.
 */
#include "billing/XML.h"

#include <QTest>

class TestXML : public QObject {
    Q_OBJECT

private slots:
    void nestingAndIndentation()
    {
        XML xml;
        xml.open(QStringLiteral("a"));
        xml.open(QStringLiteral("b"));
        xml.leaf(QStringLiteral("c"), QStringLiteral("1"));
        // A null value still gives a start tag and an end tag, not a self-closing one.
        xml.leaf(QStringLiteral("d"), QString());
        xml.close(QStringLiteral("b"));
        xml.leaf(QStringLiteral("e"), QStringLiteral("2"));
        xml.close(QStringLiteral("a"));
        QCOMPARE(xml.text, QStringLiteral("<a>\n  <b>\n    <c>1</c>\n    <d></d>\n  </b>\n  <e>2</e>\n</a>\n"));
        // Back at zero because the opens and closes balance; a missed step would indent everything
        // written later.
        QCOMPARE(xml.depth, 0);
    }

    void attributesInKeyOrder()
    {
        XML xml;
        // The attributes are given out of order to show that they are sorted by key: xmlns comes
        // before xmlns:cac, and that before xmlns:cbc. The element is left open on purpose, so the
        // leaf below is indented by two spaces and the expected text has no end tag.
        xml.open(QStringLiteral("Invoice"),
            {{QStringLiteral("xmlns:cbc"), QStringLiteral("c")}, {QStringLiteral("xmlns"), QStringLiteral("a")},
                {QStringLiteral("xmlns:cac"), QStringLiteral("b")}});
        xml.leaf(QStringLiteral("x"), QStringLiteral("v"),
            {{QStringLiteral("z"), QStringLiteral("1")}, {QStringLiteral("schemeID"), QStringLiteral("\"&'")}});
        QCOMPARE(xml.text,
            QStringLiteral("<Invoice xmlns=\"a\" xmlns:cac=\"b\" xmlns:cbc=\"c\">\n"
                           "  <x schemeID=\"&quot;&amp;'\" z=\"1\">v</x>\n"));
        // No attributes give no text, not even the space that would otherwise follow the element
        // name.
        QCOMPARE(XML::attributes({}), QString());
    }

    void money_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("written");

        QTest::newRow("euros and cents") << qint64(12345) << "123.45";
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("one cent") << qint64(1) << "0.01";
        QTest::newRow("ten cents") << qint64(10) << "0.10";
        // The sign needs its own handling: -5 / 100 is 0 in whole numbers, which would lose the
        // minus.
        QTest::newRow("negative below one euro") << qint64(-5) << "-0.05";
        QTest::newRow("negative") << qint64(-12345) << "-123.45";
        // This is 2^53 + 1, the first whole number a double cannot hold, so going through floating
        // point would change the last cent.
        QTest::newRow("beyond double precision") << qint64(9007199254740993) << "90071992547409.93";
        // The lowest value has no positive counterpart in 64 signed bits, so the digits cannot be
        // had by simply negating it.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-92233720368547758.08";
    }

    void money()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, written);
        XML xml;
        // Set directly in place of an open(), to get the two-space indent without a parent's tag
        // in the text.
        xml.depth = 1;
        xml.money(QStringLiteral("cbc:TaxAmount"), cents);
        QCOMPARE(xml.text,
            QStringLiteral("  <cbc:TaxAmount currencyID=\"EUR\">") + written + QStringLiteral("</cbc:TaxAmount>\n"));
    }

    void escaping_data()
    {
        // "escaped" is the form written to the file; "allowed" is the value with forbidden
        // characters dropped but its markup left alone.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("allowed");

        QTest::newRow("plain") << "Garage Durand"
                               << "Garage Durand"
                               << "Garage Durand";
        // The input is taken as plain text, so an entity already in it is escaped again. Replacing
        // the ampersand after the other signs would instead damage the entities just made.
        QTest::newRow("ampersand first") << "a &lt; b"
                                         << "a &amp;lt; b"
                                         << "a &lt; b";
        QTest::newRow("markup") << "<b>\"x\"</b>"
                                << "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"
                                << "<b>\"x\"</b>";
        QTest::newRow("apostrophe and accents unchanged") << "L’Éclair d'été"
                                                          << "L’Éclair d'été"
                                                          << "L’Éclair d'été";
        QTest::newRow("tab, line feed, carriage return kept") << "a\tb\nc\r\nd"
                                                              << "a\tb\nc\r\nd"
                                                              << "a\tb\nc\r\nd";
        // The literal keeps its length, so the zero character in the middle reaches the writer
        // instead of ending the string.
        QTest::newRow("control characters dropped") << QStringLiteral("a\u0001b\u000Bc\u001Fd\u0000e") << "abcde"
                                                    << "abcde";
        QTest::newRow("U+FFFE and U+FFFF dropped") << QStringLiteral("x\uFFFEy\uFFFFz") << "xyz"
                                                   << "xyz";
        // In UTF-16 this emoji is the pair D83D DE97. The next rows use the same two halves alone
        // or swapped, where they form no character and must go.
        QTest::newRow("emoji kept whole")
            << QStringLiteral("ok \U0001F697!") << QStringLiteral("ok \U0001F697!") << QStringLiteral("ok \U0001F697!");
        QTest::newRow("lone high surrogate dropped") << QString(QChar(0xD83D)) + "a&"
                                                     << "a&amp;"
                                                     << "a&";
        QTest::newRow("lone low surrogate dropped") << "a" + QString(QChar(0xDE97)) << "a"
                                                    << "a";
        QTest::newRow("reversed pair dropped") << QString(QChar(0xDE97)) + QChar(0xD83D) << ""
                                               << "";
        // There is no following unit to look at here, so the check for a pair must not read past
        // the end.
        QTest::newRow("high surrogate at the end") << "é" + QString(QChar(0xD83D)) << "é"
                                                   << "é";
        // These are the nearest kept neighbours of the dropped ranges: U+E000 follows the last
        // surrogate, and U+FFFD comes just before U+FFFE.
        QTest::newRow("last private-use and replacement characters kept")
            << QStringLiteral("\uE000\uFFFD") << QStringLiteral("\uE000\uFFFD") << QStringLiteral("\uE000\uFFFD");
    }

    void escaping()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QFETCH(QString, allowed);
        QCOMPARE(XML::escaped(value), escaped);
        QCOMPARE(XML::allowed(value), allowed);

        XML xml;
        xml.leaf(QStringLiteral("v"), value, {{QStringLiteral("a"), value}});
        // Both places take the same escaped text, since arg() replaces each %1 in the pattern.
        QCOMPARE(xml.text, QStringLiteral("<v a=\"%1\">%1</v>\n").arg(escaped));
    }
};

QTEST_MAIN(TestXML)
#include "tst_XML.moc"

/*
 * Checks reading a colour from hexadecimal text, writing it back and computing its luminance. Text
 * that cannot be read gives a fixed orange as a colour but zero as a luminance, so the two do not
 * share a fallback. The tests keep no state between them, though one row of hexString_data gets
 * its input from HexColor::color.
 */
#include "platform/HexColor.h"

#include <QTest>

class TestHexColor : public QObject {
    Q_OBJECT

private slots:
    void color_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // This is EE5A0E in decimal. It is also what unreadable text gives, so the rows from
        // "empty" on expect it as the fallback.
        const QColor orange(238, 90, 14);
        QTest::newRow("with hash") << "#EE5A0E" << orange;
        QTest::newRow("without hash") << "EE5A0E" << orange;
        QTest::newRow("hashes at both ends") << "##EE5A0E#" << orange;
        QTest::newRow("lower case") << "ee5a0e" << orange;
        QTest::newRow("blue") << "#0A84FF" << QColor(10, 132, 255);
        QTest::newRow("eight digits lose the first two") << "80FF0000" << QColor(255, 0, 0);
        // The digits are read as one number and its low 24 bits taken: FA0 is 000FA0, hence 0, 15,
        // 160, and not FFAA00 as in CSS.
        QTest::newRow("no short form") << "FA0" << QColor(0, 15, 160);
        QTest::newRow("leading plus") << "+FF" << QColor(0, 0, 255);
        QTest::newRow("minus zero") << "-0" << QColor(0, 0, 0);
        QTest::newRow("leading zeros beyond sixteen digits") << "000000000000000000FF0000" << QColor(255, 0, 0);
        QTest::newRow("empty") << "" << orange;
        QTest::newRow("hashes only") << "##" << orange;
        QTest::newRow("leading space") << " 0A84FF" << orange;
        QTest::newRow("line break") << "0A84FF\n" << orange;
        QTest::newRow("letter G") << "0A84FG" << orange;
        QTest::newRow("hash in the middle") << "#0A#84FF" << orange;
        QTest::newRow("minus one") << "-1" << orange;
        // This is 2 to the power 64, one more than 64 bits hold. Leading zeros do not count, so
        // the row above with 24 digits is still read.
        QTest::newRow("seventeen significant digits") << "10000000000000000" << orange;
        QTest::newRow("sign only") << "+" << orange;
    }

    void color()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(HexColor::color(text), color);
    }

    void hexString_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("read back upper case") << HexColor::color("##1a2b3c") << "#1A2B3C";
        // Components are held to the range 0 to 1 before scaling: 1.5 gives FF, -0.25 gives 00,
        // and 0.5 gives 127.5, rounded up to 80.
        QTest::newRow("components held at the ends") << QColor::fromRgbF(1.5f, -0.25f, 0.5f) << "#FF0080";
        QTest::newRow("opacity dropped") << QColor::fromRgbF(0.0f, 1.0f, 0.0f, 0.3f) << "#00FF00";
        QTest::newRow("other colour model") << QColor::fromHsv(0, 255, 255) << "#FF0000";
        QTest::newRow("no colour") << QColor() << "#EE5A0E";
    }

    void hexString()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(HexColor::hexString(color), text);
    }

    void luminance_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("luminance");
        QTest::newRow("white") << "FFFFFF" << 1.0;
        QTest::newRow("black") << "000000" << 0.0;
        QTest::newRow("unreadable") << "not a colour" << 0.0;
        QTest::newRow("product orange") << "#EE5A0E" << 0.25521;
        QTest::newRow("mid blue") << "#0A84FF" << 0.23787;
        // 10/255 is about 0.039, below the point where the sRGB curve turns from a line to a
        // power, so it is divided by 12.92.
        QTest::newRow("dark grey, linear part") << "0A0A0A" << 0.0030353;
        QTest::newRow("grey, power part") << "808080" << 0.21586;
    }

    void luminance()
    {
        QFETCH(QString, text);
        QFETCH(double, luminance);
        // The expected values are rounded to a few digits, which the much tighter fuzzy comparison
        // of QCOMPARE would refuse.
        QVERIFY2(
            qAbs(HexColor::luminance(text) - luminance) < 1e-5, qPrintable(QString::number(HexColor::luminance(text))));
    }
};

QTEST_GUILESS_MAIN(TestHexColor)
#include "tst_HexColor.moc"

#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "shell/AppIcon.h"

#include <QApplication>
#include <QTest>

namespace {

// Where the icon's pixels differ from its tile inside it: the logo's letters.
QRect ink(const QImage& image)
{
    const QRgb tile = Theme::tones(QStringLiteral("noir")).background.rgba();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255 && pixel != tile)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Where the icon holds that colour, or nearly.
QRect coloured(const QImage& image, const QColor& colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The column's pixels that are mostly the letters' colour rather than the tile's.
QList<QColor> strongest(const QImage& image, int x)
{
    QList<QColor> colours;
    for (int y = 0; y < image.height(); ++y) {
        const QColor colour = image.pixelColor(x, y);
        if (colour.alpha() == 255 && colour.valueF() > 0.6)
            colours.append(colour);
    }
    return colours;
}

} // namespace

class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        Theme::source().setAccentHex(std::nullopt);
    }

    // A dark rounded tile with a sixteenth of the side free around it, what it shows across the middle of it.
    void theTile_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 128, 512})
            QTest::addRow("%d", size) << size;
    }

    void theTile()
    {
        QFETCH(int, size);
        const QImage image = AppIcon::image(size);
        QCOMPARE(image.size(), QSize(size, size));

        const int inset = size / 16;
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, inset / 2)), 0);
        const QColor tile = Theme::tones(QStringLiteral("noir")).background;
        QCOMPARE(image.pixelColor(size / 2, inset + 1), tile);
        QCOMPARE(image.pixelColor(inset + 1, size / 2), tile);
        // The rounded corner leaves the tile's bounding corner out.
        QVERIFY(qAlpha(image.pixel(inset, inset)) < 128);

        const QRect drawn = ink(image);
        QVERIFY(!drawn.isEmpty());
        const QPointF centre = QRectF(drawn).center();
        QVERIFY2(qAbs(centre.x() - size / 2.0) <= qMax(1.0, size * 0.03), qPrintable(QString::number(centre.x())));
        QVERIFY2(qAbs(centre.y() - size / 2.0) <= qMax(1.0, size * 0.06), qPrintable(QString::number(centre.y())));
    }

    // From 48 px up, the logo spans most of the tile's width in one row.
    void theLogo_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {48, 64, 128, 512})
            QTest::addRow("%d", size) << size;
    }

    void theLogo()
    {
        QFETCH(int, size);
        const QRect letters = ink(AppIcon::image(size));
        const double tileWidth = size - 2.0 * size / 16;
        QVERIFY2(letters.width() >= tileWidth * 0.7 && letters.width() <= tileWidth * 0.85,
            qPrintable(QString::number(letters.width())));
        QVERIFY(letters.height() < letters.width() / 4);
    }

    // Up to 32 px the icon is a mark that a panel can show: a white letter nearly half as tall as the tile, and
    // under it, apart from it, a bar of the accent at least a pixel high.
    void theSmallMark_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32})
            QTest::addRow("%d", size) << size;
    }

    void theSmallMark()
    {
        QFETCH(int, size);
        const QImage image = AppIcon::image(size);
        const double tileSide = size - 2.0 * size / 16;
        const QRect letter = coloured(image, Qt::white);
        QVERIFY2(letter.height() >= tileSide * 0.45, qPrintable(QString::number(letter.height())));
        QVERIFY2(letter.width() >= tileSide / 2, qPrintable(QString::number(letter.width())));
        const QRect bar = coloured(image, Theme::accent());
        QVERIFY(!bar.isEmpty());
        QVERIFY2(bar.top() > letter.bottom(), qPrintable(QStringLiteral("%1, %2").arg(bar.top()).arg(letter.bottom())));
        QVERIFY(bar.width() >= tileSide / 3);
        QVERIFY(ink(image).bottom() - bar.bottom() <= 1);
    }

    // The logo's letters are white and its last letter is the product's accent, large enough to tell apart.
    void theLogosColours()
    {
        const QImage image = AppIcon::image(256);
        const QRect letters = ink(image);
        const QColor accent = Theme::accent();
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
        };
        const QList<QColor> first = strongest(image, letters.left() + letters.width() / 20);
        QVERIFY(!first.isEmpty());
        QVERIFY(std::any_of(first.begin(), first.end(), [&](const QColor& c) { return near(c, Qt::white); }));
        QVERIFY(std::none_of(first.begin(), first.end(), [&](const QColor& c) { return near(c, accent); }));
        const QList<QColor> last = strongest(image, letters.right() - letters.width() / 20);
        QVERIFY(!last.isEmpty());
        QVERIFY(std::any_of(last.begin(), last.end(), [&](const QColor& c) { return near(c, accent); }));
        QVERIFY(std::none_of(last.begin(), last.end(), [&](const QColor& c) { return near(c, Qt::white); }));
    }

    // The window's icon offers every size a desktop asks for, each drawn at its own size rather than scaled.
    void theWindowsIcon()
    {
        const QIcon icon = AppIcon::icon();
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                AppIcon::image(size));
        }
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_AppIcon.moc"

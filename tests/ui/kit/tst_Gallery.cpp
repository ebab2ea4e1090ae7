/*
 * Draws the kit's components on one page and judges them by counting pixels near a theme colour.
 * The Page constructor lays the widgets out and records whether the accent is expected in each;
 * showPressed then shows the page and holds its pressed buttons down, shot grabs it, and checkPage
 * goes through the recorded list. Theme::source() is state shared by the tests: they set the mood
 * and accent there, read the resulting colours back from Theme, and rely on cleanup to restore the
 * defaults. Single widgets are drawn through onPage instead.
 */
#include "TestPaths.h"
#include "kit/AppStyle.h"
#include "kit/Avatar.h"
#include "kit/CardModifier.h"
#include "kit/EmptyStateView.h"
#include "kit/EuroField.h"
#include "kit/FieldCard.h"
#include "kit/FileBadge.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/InfoRow.h"
#include "kit/IntField.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/QuantityField.h"
#include "kit/SearchField.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "kit/StatusBadge.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "kit/Wordmark.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Whether a component is expected to show the accent colour.
enum class Accent { shown, absent };

// One entry of the page's checklist. The name goes into failure messages, and the widget belongs
// to the page, which adopts it when the layout takes it, so an entry must not outlive its page.
struct Component {
    QString name;
    QWidget* widget;
    Accent accent;
};

// Compares channel by channel and ignores alpha. With a tolerance of 8, (238, 90, 14) and (230,
// 98, 14) are near; with 7 they are not, as red and green each differ by 8. A tolerance of 0 asks
// for the exact colour.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Counts matches over the whole picture. The checks use the result in two ways: above a threshold
// to prove that a colour is there, or equal to 0 to prove that it is gone.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    }
    return count;
}

// A picture is blank when every pixel is (about) the same colour.
// The widget as drawn over the page background, so that what it leaves transparent reads as the page.
QImage onPage(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    // RGB32 has no transparency, so the background has to be laid down before the widget is drawn
    // over it; otherwise the pixels the widget leaves open would hold undefined values.
    image.fill(Theme::background());
    QPainter painter(&image);
    painter.drawPixmap(0, 0, widget->grab());
    return image;
}

// The part of the page where the widget lies, drawn as the page draws it.
QImage inPage(QWidget& page, QWidget* widget)
{
    // Grabs from the page rather than from the widget, so the page's own background is part of the
    // picture. The widget's origin is mapped to page coordinates because it may sit inside another
    // widget.
    return page.grab(QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size())).toImage();
}

bool isBlank(const QImage& image)
{
    // The top left pixel is the reference, and the tolerance of 8 forgives slight shading. There
    // has to be a pixel to read, which is why checkPage tests for a null image first.
    const QColor first = image.pixelColor(0, 0);
    return pixelsNear(image, first, 8) == image.width() * image.height();
}

// Gives the opaque colour that results from painting top at the given opacity over bottom. Black
// at 0.8 over white gives 0 × 0.8 + 1 × 0.2 = 0.2 in each channel, which is 51 of 255. Tests use
// it to predict the colour of a translucent drawing.
QColor over(const QColor& top, double opacity, const QColor& bottom)
{
    return QColor::fromRgbF(float(top.redF() * opacity + bottom.redF() * (1 - opacity)),
        float(top.greenF() * opacity + bottom.greenF() * (1 - opacity)),
        float(top.blueF() * opacity + bottom.blueF() * (1 - opacity)));
}

// Every component of the kit on one page, over the mood's background.
class Page : public QWidget {
public:
    Page()
    {
        // Makes the page paint its own background, which the checks compare with
        // Theme::background() and which shows through the transparent parts of the components.
        setAutoFillBackground(true);
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(14);
        int row = 0;
        int column = 0;
        // Fills a grid of four columns from left to right. A widget that no longer fits starts a
        // new row: at column 3 with a span of 2, 3 + 2 is more than 4, so it goes to column 0 of
        // the next row. The top left alignment keeps a widget from being stretched over its cell,
        // so the picture checkPage takes is of the component and not of padding.
        auto place = [&](const QString& name, QWidget* widget, Accent accent, int span = 1) {
            if (column + span > 4) {
                ++row;
                column = 0;
            }
            grid->addWidget(widget, row, column, 1, span, Qt::AlignLeft | Qt::AlignTop);
            column += span;
            components.push_back({name, widget, accent});
        };

        place(QStringLiteral("wordmark"), new Wordmark(34, Qt::white), Accent::shown, 2);
        place(QStringLiteral("section title"),
            new SectionTitle(QStringLiteral("Fichiers de reprogrammation"), QStringLiteral("cpu")), Accent::shown, 2);
        place(QStringLiteral("section title, no symbol"), new SectionTitle(QStringLiteral("Véhicules terminés")),
            Accent::shown);
        place(QStringLiteral("avatar"), new Avatar(QStringLiteral("JD"), 44), Accent::shown);
        // Without initials the avatar still has to draw something in the accent: checkPage fails a
        // picture of one flat colour as blank.
        place(QStringLiteral("avatar, no initials"), new Avatar(QString(), 44), Accent::shown);
        place(QStringLiteral("icon button"), new IconButton(QStringLiteral("pencil"), QStringLiteral("Modifier")),
            Accent::absent);
        place(QStringLiteral("destructive icon button"),
            new IconButton(QStringLiteral("trash"), QStringLiteral("Supprimer"), IconButton::Role::destructive),
            Accent::absent);

        auto* stat = new StatCard(
            QStringLiteral("CA ce mois"), QStringLiteral("4 250,00 €"), QStringLiteral("eurosign"), true);
        stat->setFixedWidth(200);
        place(QStringLiteral("stat card, accent"), stat, Accent::shown);
        auto* plainStat
            = new StatCard(QStringLiteral("Véhicules"), QStringLiteral("128"), QStringLiteral("car.fill"), false);
        plainStat->setFixedWidth(200);
        place(QStringLiteral("stat card"), plainStat, Accent::shown);
        // A long value in a narrower card, 150 wide instead of 200, to see that the card still
        // draws and keeps its accent when space is short.
        auto* longStat = new StatCard(
            QStringLiteral("À encaisser"), QStringLiteral("123 456 789,00 €"), QStringLiteral("hourglass"), false);
        longStat->setFixedWidth(150);
        place(QStringLiteral("stat card, long value"), longStat, Accent::shown);

        auto* info = card(new InfoRow(QStringLiteral("Téléphone"), QStringLiteral("+32 470 12 34 56")), 14);
        info->setFixedWidth(200);
        place(QStringLiteral("card with info row"), info, Accent::absent);
        auto* missing = card(new InfoRow(QStringLiteral("VIN"), QString()), 14);
        missing->setFixedWidth(200);
        place(QStringLiteral("card with empty info row"), missing, Accent::absent);

        place(QStringLiteral("status planned"), new StatusBadge(JobStatus::planned), Accent::absent);
        place(QStringLiteral("status in progress"), new StatusBadge(JobStatus::inProgress), Accent::shown);
        place(QStringLiteral("status done"), new StatusBadge(JobStatus::done), Accent::absent);
        place(QStringLiteral("status cancelled"), new StatusBadge(JobStatus::cancelled), Accent::absent);
        place(QStringLiteral("file original"), new FileBadge(FileKind::original, true), Accent::absent);
        place(QStringLiteral("file modified"), new FileBadge(FileKind::modified, true), Accent::shown);
        // Same kind as the entry before, but with the file missing: the accent has to go, so this
        // pair checks that the flag and not just the kind decides the colour.
        place(QStringLiteral("file modified, absent"), new FileBadge(FileKind::modified, false), Accent::absent);
        place(QStringLiteral("file photo"), new FileBadge(FileKind::photo, true), Accent::absent);

        auto* primary = new QPushButton(QStringLiteral("Nouveau client"));
        PrimaryButtonStyle::apply(primary, QStringLiteral("plus"));
        place(QStringLiteral("primary button"), primary, Accent::shown);
        auto* pressed = new QPushButton(QStringLiteral("Valider"));
        PrimaryButtonStyle::apply(pressed);
        // Only remembered here; showPressed holds it down once the page is on screen. A pressed
        // primary button is filled with the accent at 0.75 over the page, which is why the entry
        // below expects no pixel of the full accent.
        pressedButtons.push_back(pressed);
        place(QStringLiteral("primary button, pressed"), pressed, Accent::absent);
        auto* ghost = new QPushButton(QStringLiteral("Modifier"));
        GhostButtonStyle::apply(ghost, QStringLiteral("pencil"));
        place(QStringLiteral("ghost button"), ghost, Accent::absent);
        auto* ghostPressed = new QPushButton(QStringLiteral("Annuler"));
        GhostButtonStyle::apply(ghostPressed);
        pressedButtons.push_back(ghostPressed);
        place(QStringLiteral("ghost button, pressed"), ghostPressed, Accent::absent);

        auto* search = new SearchField(QStringLiteral("Rechercher un client"));
        search->setFixedWidth(240);
        place(QStringLiteral("search field"), search, Accent::absent, 2);
        auto* typed = new SearchField(QStringLiteral("Rechercher"));
        typed->setText(QStringLiteral("Dupont"));
        typed->setFixedWidth(240);
        place(QStringLiteral("search field with text"), typed, Accent::absent, 2);

        // The fields read and write through a pair of functions. Here the getter returns a fixed
        // value and the setter drops what it is given, so the drawing does not depend on any
        // record.
        auto* euro = new FieldCard(QStringLiteral("Prix TVAC"),
            new EuroField(QStringLiteral("Prix"),
                {[] { return std::optional<double>(450); }, [](const std::optional<double>&) {}}));
        euro->setFixedWidth(200);
        place(QStringLiteral("field card with euro field"), euro, Accent::absent);
        auto* mileage = new FieldCard(QStringLiteral("Kilométrage"),
            new IntField(QStringLiteral("km"),
                {[] { return std::optional<qint64>(123456); }, [](const std::optional<qint64>&) {}}, true));
        mileage->setFixedWidth(200);
        place(QStringLiteral("field card with int field"), mileage, Accent::absent);
        auto* quantity = new FieldCard(QStringLiteral("Quantité"),
            new QuantityField(QStringLiteral("Qté"), {[] { return 1.5; }, [](const double&) {}}));
        quantity->setFixedWidth(200);
        place(QStringLiteral("field card with quantity field"), quantity, Accent::absent);

        auto* empty = new EmptyStateView(QStringLiteral("Aucun client"),
            QStringLiteral("Ajoutez votre premier client pour suivre ses véhicules et "
                           "ses interventions."),
            QStringLiteral("person.2.fill"));
        empty->setFixedSize(420, 260);
        // The placeholder takes a row of its own across the four columns. It is kept out of the
        // components list because its symbol is a faded accent, for which neither shown nor absent
        // would be the right expectation; checkPage looks at it separately.
        grid->addWidget(empty, ++row, 0, 1, 4);
        emptyState = empty;
    }

    // Shows the page with its pressed buttons held down.
    bool showPressed()
    {
        // Reports failure as a bool so that the caller can wrap it in QVERIFY and end the test
        // function itself.
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        for (QPushButton* button : pressedButtons)
            button->setDown(true);
        return true;
    }

    std::vector<Component> components;
    std::vector<QPushButton*> pressedButtons;
    EmptyStateView* emptyState = nullptr;
};

struct Accents {
    QString name;
    std::optional<QString> hex;
};

} // namespace

class TestGallery : public QObject {
    Q_OBJECT

    // Checks every component of the page against the current theme.
    void checkPage(Page& page, const QString& label)
    {
        // Read when the check starts, so the theme must already be set and the page repainted. A
        // failed check returns from checkPage and not from its caller; both callers make it their
        // last step, so nothing runs on after a failure.
        const QColor accent = Theme::accent();
        for (const Component& component : page.components) {
            const QImage image = inPage(page, component.widget);
            const QString what = QStringLiteral("%1 (%2)").arg(component.name, label);
            QVERIFY2(!image.isNull() && !isBlank(image), qPrintable(what + QStringLiteral(" is blank")));
            // The tolerance of 16 works in both directions: it finds an accent that smoothing has
            // shifted slightly, and it makes the absent case stricter, since an almost identical
            // colour counts as the accent too.
            const int accentPixels = pixelsNear(image, accent, 16);
            if (component.accent == Accent::shown)
                QVERIFY2(accentPixels > 0, qPrintable(what + QStringLiteral(" does not show the accent")));
            else
                QVERIFY2(accentPixels == 0, qPrintable(what + QStringLiteral(" shows the accent")));
        }
        // The placeholder's symbol is the accent at 0.8 over the page.
        const QImage empty = inPage(page, page.emptyState);
        // With the orange accent, the red channel expected is 238 × 0.8 = 190.4 plus a fifth of
        // the background's red. More than 50 such pixels are asked for, so that a few smoothed
        // edge pixels of another colour cannot pass for the symbol.
        QVERIFY2(pixelsNear(empty, over(accent, 0.8, Theme::background()), 12) > 50, qPrintable(label));
        // More than half of the placeholder must be exactly the page's background, so it may not
        // paint a panel of its own behind the text.
        QVERIFY(pixelsNear(empty, Theme::background(), 0) > empty.width() * empty.height() / 2);
    }

    QImage shot(QWidget& page)
    {
        // Lets pending events run before the grab, so that updates queued by a theme change or a
        // pressed button are in the picture.
        QCoreApplication::processEvents();
        return page.grab().toImage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void cleanup()
    {
        // Runs after each test function and each data row, failed ones included. Without it a mood
        // or accent would leak into the next test, and several of them expect the default orange
        // without setting it.
        Theme::source().setAccentHex(std::nullopt);
        Theme::source().setMood(QStringLiteral("noir"));
    }

    void everyMood_data()
    {
        QTest::addColumn<QString>("mood");
        QTest::addColumn<QString>("accentName");
        QTest::addColumn<std::optional<QString>>("accentHex");
        // Two rows for each mood, one with the default accent (no hex value) and one with a light
        // accent. The blue row after the loop adds one more pairing, so n moods give 2n + 1 rows.
        for (const QString& mood : Theme::moods()) {
            QTest::addRow("%s, default accent", qPrintable(mood)) << mood << "orange" << std::optional<QString>();
            QTest::addRow("%s, light accent", qPrintable(mood))
                << mood << "jaune" << std::optional<QString>(QStringLiteral("#F5D90A"));
        }
        QTest::addRow("nuit, blue accent") << "nuit"
                                           << "bleu" << std::optional<QString>(QStringLiteral("#0A84FF"));
    }

    void everyMood()
    {
        QFETCH(QString, mood);
        QFETCH(QString, accentName);
        QFETCH(std::optional<QString>, accentHex);
        // The theme is set before the page is built, so this test covers the first drawing;
        // accentAndMoodRepaintLive covers a change under a page already shown.
        Theme::source().setMood(mood);
        Theme::source().setAccentHex(accentHex);
        Page page;
        QVERIFY(page.showPressed());
        const QImage image = shot(page);
        // The mood and accent name form the file name, such as nuit-bleu.png, so rows do not
        // overwrite each other's picture. The name has no other effect than this and the failure
        // messages.
        QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("gallery")))
                               .filePath(QStringLiteral("%1-%2.png").arg(mood, accentName))));
        QVERIFY(pixelsNear(image, Theme::background(), 0) > image.width() * image.height() / 3);
        checkPage(page, mood + u' ' + accentName);
    }

    void accentAndMoodRepaintLive()
    {
        Page page;
        QVERIFY(page.showPressed());
        const QImage before = shot(page);
        // The default accent. It is asked for exactly, with tolerance 0, so the count comes from
        // solid fills and not from smoothed edges.
        const QColor orange(238, 90, 14);
        QVERIFY(pixelsNear(before, orange, 0) > 100);

        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        Theme::source().setMood(QStringLiteral("foret"));
        const QImage after = shot(page);
        QVERIFY(after.save(QDir(TestPaths::outputDir(QStringLiteral("gallery"))).filePath("repainted.png")));
        // No orange may remain, not even within 16 of it: one component that failed to repaint
        // would be enough to break this. The new accent #0A84FF is (10, 132, 255) and is then
        // looked for exactly.
        QCOMPARE(pixelsNear(after, orange, 16), 0);
        QVERIFY(pixelsNear(after, QColor(10, 132, 255), 0) > 100);
        QCOMPARE(pixelsNear(after, QColor(10, 10, 10), 0), 0);
        QVERIFY(pixelsNear(after, QColor(18, 30, 24), 0) > 1000); // the forest cards
        checkPage(page, QStringLiteral("repainted"));
    }

    void inkOnTheAccent()
    {
        // A light accent turns the ink black, on the primary button and in the avatar.
        Theme::source().setAccentHex(QStringLiteral("#F5D90A"));
        // The accent is set before these widgets exist, and the same two are kept for the second
        // half, so that half also proves that they follow a change of accent.
        QPushButton button(QStringLiteral("Valider"));
        PrimaryButtonStyle::apply(&button);
        Avatar avatar(QStringLiteral("JD"), 60);
        for (QWidget* widget : std::initializer_list<QWidget*>{&button, &avatar}) {
            const QImage image = onPage(widget);
            QVERIFY(pixelsNear(image, Qt::black, 6) > 10);
            // The picture includes the page's background, so neither this count nor the one for
            // black below can be 0 unless the background itself is far enough from the ink that
            // must be missing.
            QCOMPARE(pixelsNear(image, Qt::white, 40), 0);
        }
        Theme::source().setAccentHex(std::nullopt);
        QCoreApplication::processEvents();
        for (QWidget* widget : std::initializer_list<QWidget*>{&button, &avatar}) {
            const QImage image = onPage(widget);
            QVERIFY(pixelsNear(image, Qt::white, 40) > 10);
            QCOMPARE(pixelsNear(image, Qt::black, 6), 0);
        }
    }

    void pressedPrimaryButtonFadesTheAccent()
    {
        QWidget page;
        page.setAutoFillBackground(true);
        auto* button = new QPushButton(QStringLiteral("Valider"), &page);
        PrimaryButtonStyle::apply(button);
        button->adjustSize();
        // Leaves a margin of 10 on each side: the page is 20 larger than the button in both
        // directions and the button sits at (10, 10).
        page.resize(button->size() + QSize(20, 20));
        button->move(10, 10);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        button->setDown(true);
        const QImage pressed = shot(page);
        // For red this expects 238 × 0.75 = 178.5 plus a quarter of the background's red. The
        // tolerance of 2 leaves room for rounding, yet is tight enough to tell this fade from
        // another opacity.
        QVERIFY(pixelsNear(pressed, over(QColor(238, 90, 14), 0.75, Theme::background()), 2) > 100);
        button->setDown(false);
        const QImage released = shot(page);
        QVERIFY(pixelsNear(released, QColor(238, 90, 14), 0) > 100);
        // The label pads 14 × 8 around its text.
        const QFontMetrics metrics(button->font());
        // The 8 above and 8 below the text make the 16 added to the font's line height.
        QCOMPARE(button->height(), metrics.height() + 16);
    }
};

QTEST_MAIN(TestGallery)
#include "tst_Gallery.moc"

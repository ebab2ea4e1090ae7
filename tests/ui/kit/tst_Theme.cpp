/*
 * Checks the colours of the theme: the fixed tones, the accent with the ink drawn on it, and the
 * surface tones that go with a mood. The tests write an accent or a mood into the one ThemeSource
 * behind Theme, directly or through a Branding, and read the result back from Theme's static
 * getters, the source's signals or the application's palette and style sheet. That source is
 * shared by the whole process, so its starting state has to be restored before a test runs.
 */
#include "account/Branding.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <optional>

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a colour set
    // by one row cannot leak into the next. The signal counts and the default orange below start
    // from this state.
    void init()
    {
        Theme::source().setAccentHex(std::nullopt);
        Theme::source().setMood(QStringLiteral("noir"));
    }

    void fixedColours()
    {
        // rgb() drops the alpha, so the white base and the 7 % opacity are checked apart. The
        // tolerance absorbs rounding of the stored alpha: 18/255, for example, is 0.0706.
        QCOMPARE(Theme::border().rgb(), QColor(Qt::white).rgb());
        QVERIFY(qAbs(Theme::border().alphaF() - 0.07) < 0.001);
        QCOMPARE(Theme::textSecondary(), QColor(167, 171, 178));
        QCOMPARE(Theme::textMuted(), QColor(111, 116, 124));
        QCOMPARE(Theme::success(), QColor(52, 199, 120));
    }

    // The ink turns from white to black as the accent's luminance rises, and the two greys pin the
    // switch between them: by the sRGB formula 136 gives about 0.246 and 137 about 0.250. An
    // accent that is absent or not hexadecimal gives the default orange with white ink, without
    // being measured.
    void accentAndInk_data()
    {
        QTest::addColumn<std::optional<QString>>("accentHex");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("ink");
        const QColor orange(238, 90, 14);
        const QColor black(Qt::black), white(Qt::white);
        using Hex = std::optional<QString>;
        QTest::newRow("none set: orange, white ink") << Hex() << orange << white;
        // The same orange chosen explicitly is measured: its luminance (about 0.255) is above the switch.
        QTest::newRow("orange chosen") << Hex(QStringLiteral("#EE5A0E")) << orange << black;
        QTest::newRow("white") << Hex(QStringLiteral("#FFFFFF")) << white << black;
        QTest::newRow("black") << Hex(QStringLiteral("#000000")) << QColor(0, 0, 0) << white;
        QTest::newRow("mid blue, 0.238") << Hex(QStringLiteral("#0A84FF")) << QColor(10, 132, 255) << white;
        QTest::newRow("green, 0.429") << Hex(QStringLiteral("#34C778")) << QColor(52, 199, 120) << black;
        QTest::newRow("grey just above the switch") << Hex(QStringLiteral("#898989")) << QColor(137, 137, 137) << black;
        QTest::newRow("grey just below the switch") << Hex(QStringLiteral("#888888")) << QColor(136, 136, 136) << white;
        QTest::newRow("not hexadecimal: orange, white ink") << Hex(QStringLiteral("orange")) << orange << white;
    }

    void accentAndInk()
    {
        QFETCH(std::optional<QString>, accentHex);
        QFETCH(QColor, accent);
        QFETCH(QColor, ink);
        Theme::source().setAccentHex(accentHex);
        QCOMPARE(Theme::accent(), accent);
        QCOMPARE(Theme::onAccent(), ink);
    }

    void moodTones_data()
    {
        QTest::addColumn<QString>("mood");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("card");
        QTest::addColumn<QColor>("raised");
        // Qt Test stores a const char* cell as a QString, which is why plain literals fit this
        // column.
        QTest::newRow("noir") << "noir" << QColor(10, 10, 10) << QColor(22, 23, 25) << QColor(32, 33, 36);
        QTest::newRow("anthracite") << "anthracite" << QColor(24, 26, 30) << QColor(36, 39, 44) << QColor(48, 51, 57);
        QTest::newRow("nuit") << "nuit" << QColor(9, 13, 24) << QColor(18, 25, 42) << QColor(28, 37, 58);
        QTest::newRow("foret") << "foret" << QColor(9, 17, 13) << QColor(18, 30, 24) << QColor(28, 42, 34);
        QTest::newRow("bordeaux") << "bordeaux" << QColor(20, 9, 12) << QColor(34, 18, 22) << QColor(47, 27, 32);
        QTest::newRow("unknown reads as noir")
            << "Noir" << QColor(10, 10, 10) << QColor(22, 23, 25) << QColor(32, 33, 36);
    }

    void moodTones()
    {
        QFETCH(QString, mood);
        QFETCH(QColor, background);
        QFETCH(QColor, card);
        QFETCH(QColor, raised);
        Theme::source().setMood(mood);
        QCOMPARE(Theme::background(), background);
        QCOMPARE(Theme::card(), card);
        QCOMPARE(Theme::raised(), raised);
    }

    void moodsInOrder()
    {
        // The list comparison covers length and order, so adding or moving a mood means updating
        // this list too.
        QCOMPARE(Theme::moods(),
            QStringList({QStringLiteral("noir"), QStringLiteral("anthracite"), QStringLiteral("nuit"),
                QStringLiteral("foret"), QStringLiteral("bordeaux")}));
    }

    // Three statuses borrow fixed theme colours. The one in progress takes the accent, so it moves
    // from the default orange to blue once an accent is set.
    void jobStatusColours()
    {
        QCOMPARE(Theme::color(JobStatus::planned), Theme::textSecondary());
        QCOMPARE(Theme::color(JobStatus::inProgress), QColor(238, 90, 14));
        QCOMPARE(Theme::color(JobStatus::done), Theme::success());
        QCOMPARE(Theme::color(JobStatus::cancelled), Theme::textMuted());
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        QCOMPARE(Theme::color(JobStatus::inProgress), QColor(10, 132, 255));
    }

    void sourceNotifiesOnlyRealChanges()
    {
        QSignalSpy accent(&Theme::source(), &ThemeSource::accentChanged);
        QSignalSpy mood(&Theme::source(), &ThemeSource::moodChanged);
        // Both values are already in place after init(), so neither call may emit.
        Theme::source().setAccentHex(std::nullopt);
        Theme::source().setMood(QStringLiteral("noir"));
        QCOMPARE(accent.count() + mood.count(), 0);
        // The second, identical call adds nothing to the count; clearing the accent further down
        // is a real change again and brings it to 2.
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        QCOMPARE(accent.count(), 1);
        QCOMPARE(mood.count(), 0);
        Theme::source().setMood(QStringLiteral("nuit"));
        QCOMPARE(mood.count(), 1);
        Theme::source().setAccentHex(std::nullopt);
        QCOMPARE(accent.count(), 2);
    }

    void followsTheBranding()
    {
        Branding branding;
        branding.setAccentHex(QStringLiteral("#0A84FF"));
        branding.setBackground(BackgroundMood::nuit);
        // follow() takes over the values the branding already holds and keeps listening to it:
        // later edits reach Theme without another call.
        Theme::follow(branding);
        QCOMPARE(Theme::accent(), QColor(10, 132, 255));
        QCOMPARE(Theme::background(), QColor(9, 13, 24));

        // The spies are created after follow(), so its own first update is not counted.
        QSignalSpy accent(&Theme::source(), &ThemeSource::accentChanged);
        QSignalSpy mood(&Theme::source(), &ThemeSource::moodChanged);
        branding.setBackground(BackgroundMood::bordeaux);
        QCOMPARE(mood.count(), 1);
        QCOMPARE(Theme::card(), QColor(34, 18, 22));
        // A company name has no bearing on the colours, so the total stays at the 1 left by the
        // mood change.
        branding.setCompanyName(QStringLiteral("Garage Durand"));
        QCOMPARE(accent.count() + mood.count(), 1);
        branding.reset();
        QCOMPARE(accent.count(), 1);
        QCOMPARE(Theme::accent(), QColor(238, 90, 14));
        QCOMPARE(Theme::onAccent(), QColor(Qt::white));
        QCOMPARE(Theme::background(), QColor(10, 10, 10));
    }

    void applicationLookFollowsTheTheme()
    {
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        QVERIFY(Fonts::load());
        // Called once: the checks after the next changes pass because the installed look follows
        // the theme by itself.
        AppStyle::install(*application);
        QCOMPARE(application->palette().color(QPalette::Window), QColor(10, 10, 10));
        QCOMPARE(application->palette().color(QPalette::Highlight), QColor(238, 90, 14));
        QVERIFY(application->styleSheet().contains(QStringLiteral("rgba(238, 90, 14, 1.000)")));

        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        Theme::source().setMood(QStringLiteral("bordeaux"));
        QCOMPARE(application->palette().color(QPalette::Window), QColor(20, 9, 12));
        QCOMPARE(application->palette().color(QPalette::Base), QColor(34, 18, 22));
        QCOMPARE(application->palette().color(QPalette::Highlight), QColor(10, 132, 255));
        QVERIFY(application->styleSheet().contains(QStringLiteral("rgba(10, 132, 255, 1.000)")));
        // The search text stops before the alpha, so a translucent use of the old orange would be
        // found too.
        QVERIFY(!application->styleSheet().contains(QStringLiteral("rgba(238, 90, 14")));
    }
};

QTEST_MAIN(TestTheme)
#include "tst_Theme.moc"

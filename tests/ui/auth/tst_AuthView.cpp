/*
 * Drives the sign-in window against the test account server and checks which card is up, what
 * survives a move from one card to the next, the start of the local mode and the colours drawn. A
 * test that needs the window builds its own Screen, whose harness resets the shared theme to the
 * same mood and accent. Moving on replaces the card, so controls are looked up by object name
 * through inCard at the moment they are used. Server answers arrive through the event loop: checks
 * that must wait use the QTRY macros, while plain ones expect the change to have happened already.
 */
#include "AuthHarness.h"
#include "TestPaths.h"

#include "auth/AuthField.h"
#include "auth/AuthScreen.h"
#include "auth/DoneCard.h"
#include "auth/ForgotCard.h"
#include "auth/LinkButton.h"
#include "auth/LocalModeOffer.h"
#include "auth/LoginCard.h"
#include "auth/RegisterCard.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/SubmitButton.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>

using Phase = AuthStore::Phase;

namespace {

struct Screen {
    // Declared before the view because the view is built from it and keeps using the store,
    // settings and updater it points to; members are destroyed in reverse order, so the view goes
    // first.
    AuthHarness h;
    std::unique_ptr<AuthView> view;

    explicit Screen(const std::optional<QString>& lastEmail = std::nullopt)
        : view(h.showSignIn(lastEmail, QSize(1400, 880)))
    {
    }

    // The link must be the object name of a button on the card shown now, since inCard gives null
    // otherwise. Waiting for the fade keeps later pictures and lookups off a half-transparent
    // card.
    void go(const QString& link)
    {
        QTest::mouseClick(inCard<QAbstractButton>(*view, link), Qt::LeftButton);
        waitForCard(*view);
    }
    void save(const QString& name) const
    {
        // A failed QVERIFY returns from this helper only: the test is marked as failed but goes on
        // to its next step.
        const QImage image = view->grab().toImage();
        QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("auth"))).filePath(name + QStringLiteral(".png"))));
    }
};

QColor pixel(QWidget* widget, QPoint at)
{
    // The point is in the widget's own coordinates. Grabbing paints the widget with its children
    // into an image directly, so a theme change can be read without waiting for a repaint.
    return widget->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one with the same name before it.
class TestAuthView : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; if the fonts do not load, the failure here keeps the rest from
    // running.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void startsOnTheSignInCardWithTheLastAddress_data()
    {
        // The optional keeps "nothing stored" apart from an address: the harness writes the
        // setting only when there is a value, so the first row starts without it.
        QTest::addColumn<std::optional<QString>>("lastEmail");
        QTest::newRow("none stored") << std::optional<QString>();
        QTest::newRow("stored") << std::optional<QString>("atelier@example.be");
    }
    void startsOnTheSignInCardWithTheLastAddress()
    {
        QFETCH(std::optional<QString>, lastEmail);
        Screen s(lastEmail);
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
        QVERIFY(qobject_cast<LoginCard*>(s.view->card()));
        QCOMPARE(s.view->state()->email(), lastEmail.value_or(QString()));
        QCOMPARE(inCard<QLineEdit>(*s.view, QStringLiteral("email"))->text(), lastEmail.value_or(QString()));
        QVERIFY(s.view->localModeOffer()->isVisible());
    }

    // Every move builds the card afresh; the local-mode offer shows under the sign-in card only; the address
    // typed follows the user.
    void movesBetweenCards()
    {
        Screen s;
        type(inCard<QLineEdit>(*s.view, QStringLiteral("email")), QStringLiteral("atelier@example.be"));
        type(inCard<QLineEdit>(*s.view, QStringLiteral("password")), QStringLiteral("secret"));
        // The QPointer turns null when the card is destroyed. The card that left may outlive the
        // move for a moment, hence the retry on it further down.
        QPointer<QWidget> first = s.view->card();

        s.go(QStringLiteral("forgotLink"));
        QVERIFY(qobject_cast<ForgotCard*>(s.view->card()));
        QVERIFY(!s.view->localModeOffer()->isVisible());
        QCOMPARE(inCard<QLineEdit>(*s.view, QStringLiteral("email"))->text(), QStringLiteral("atelier@example.be"));
        QTRY_VERIFY(!first);

        s.go(QStringLiteral("backLink"));
        QVERIFY(qobject_cast<LoginCard*>(s.view->card()));
        QVERIFY(s.view->localModeOffer()->isVisible());
        // The password typed earlier is gone because this is a new sign-in card; only the address
        // is carried over.
        QCOMPARE(inCard<QLineEdit>(*s.view, QStringLiteral("password"))->text(), QString());
        // The server field exists from the start but stays hidden; inCard has to find it for this
        // line to work.
        QVERIFY(!inCard<QLineEdit>(*s.view, QStringLiteral("server"))->isVisible());

        s.go(QStringLiteral("registerLink"));
        QVERIFY(qobject_cast<RegisterCard*>(s.view->card()));
        QVERIFY(!s.view->localModeOffer()->isVisible());
        s.go(QStringLiteral("loginLink"));
        QVERIFY(qobject_cast<LoginCard*>(s.view->card()));

        // Setting the screen on the shared state is enough to swap the card, so the confirmation
        // can be shown without a server request.
        s.view->state()->setScreen(AuthScreen::done(QStringLiteral("Lien renvoyé"), QStringLiteral("Message"), {}));
        waitForCard(*s.view);
        QVERIFY(qobject_cast<DoneCard*>(s.view->card()));
        QVERIFY(!s.view->localModeOffer()->isVisible());
        s.go(QStringLiteral("submit"));
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
        QVERIFY(s.view->localModeOffer()->isVisible());
    }

    void theLocalModeStartsAtOnce()
    {
        // The phase is compared right after the click with no retry, so the switch has to be
        // synchronous. The empty request list also covers the opening of the window: neither step
        // may contact the server.
        Screen s;
        auto* button = s.view->localModeOffer()->findChild<QPushButton*>(QStringLiteral("localModeButton"));
        QCOMPARE(button->text(), QStringLiteral("Utiliser en mode local, sans compte"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(s.h.auth.phase(), Phase::local);
        QCOMPARE(s.h.f.settings.string(AuthStore::modeKey), QStringLiteral("local"));
        QVERIFY(s.h.f.server.requests().isEmpty());
    }

    void theLocalModeTextNamesThisComputer()
    {
        // Pins the exact wording, line break included; the text is static, so no window is needed.
        QCOMPARE(LocalModeOffer::explanation(),
            QStringLiteral("Hors ligne : vos clients et vos fichiers restent uniquement sur cet ordinateur.\n"
                           "Vous pourrez créer un compte plus tard et y importer vos données."));
    }

    // The background, its glow and the card follow the branding's mood and accent at once.
    void theBrandingRecoloursTheScreen()
    {
        Screen s;
        QWidget* frame = s.view->findChild<QWidget*>(QStringLiteral("cardFrame"));
        // Three sample points: the bottom left corner shows the plain background, the middle of
        // the top edge the glow, and a spot 6 pixels inside the frame's right edge the card. In a
        // view of 1400 by 880 the first two are (2, 877) and (700, 3).
        const QPoint corner(2, s.view->height() - 3);
        const QPoint top(s.view->width() / 2, 3);
        const QPoint inCardFrame = frame->mapTo(s.view.get(), QPoint(frame->width() - 6, frame->height() / 2));
        QCOMPARE(pixel(s.view.get(), corner), Theme::tones(QStringLiteral("noir")).background);
        const QColor orangeGlow = pixel(s.view.get(), top);
        // The glow is blended with the background, so only its leaning is checked: red must lead
        // blue by more than 20.
        QVERIFY(orangeGlow.red() > orangeGlow.blue() + 20);
        QCOMPARE(pixel(s.view.get(), inCardFrame), Theme::tones(QStringLiteral("noir")).card);

        // The same window and card stay up, so this proves that they follow the theme live.
        // #0A84FF has red 10 and blue 255, which turns the comparison of the glow round.
        Theme::source().setMood(QStringLiteral("nuit"));
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        QCOMPARE(pixel(s.view.get(), corner), Theme::tones(QStringLiteral("nuit")).background);
        const QColor blueGlow = pixel(s.view.get(), top);
        QVERIFY(blueGlow.blue() > blueGlow.red() + 20);
        QCOMPARE(pixel(s.view.get(), inCardFrame), Theme::tones(QStringLiteral("nuit")).card);
        s.save(QStringLiteral("login-nuit-blue"));
    }

    // Pictures of every card for a person to look at, under the build folder.
    void screenshots()
    {
        Screen s(QStringLiteral("atelier@example.be"));
        // The account is unverified, so the right password still does not sign in and the card
        // offers to send the link again.
        s.h.addAccount(QStringLiteral("atelier@example.be"), false);
        s.save(QStringLiteral("1-login"));

        type(inCard<QLineEdit>(*s.view, QStringLiteral("password")), QStringLiteral("secret123"));
        QTest::mouseClick(inCard<QAbstractButton>(*s.view, QStringLiteral("serverToggle")), Qt::LeftButton);
        QTest::mouseClick(inCard<SubmitButton>(*s.view, QStringLiteral("submit")), Qt::LeftButton);
        // Saved straight after the click, before a wait lets the server's answer in and ends the
        // loading state.
        s.save(QStringLiteral("2-login-loading"));
        QTRY_VERIFY(inCard<QPushButton>(*s.view, QStringLiteral("resend"))->isVisible());
        s.save(QStringLiteral("3-login-unconfirmed"));

        QTest::mouseClick(inCard<QPushButton>(*s.view, QStringLiteral("resend")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DoneCard*>(s.view->card()));
        waitForCard(*s.view);
        s.save(QStringLiteral("4-done-with-link"));

        s.go(QStringLiteral("submit"));
        s.go(QStringLiteral("registerLink"));
        s.save(QStringLiteral("5-register"));
        for (const QString& key : {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("company"),
                 QStringLiteral("password")})
            type(inCard<QLineEdit>(*s.view, key), QStringLiteral("abc"));
        // One letter away from the password, "abd" against "abc", to picture the mismatch; the
        // corrected value below lets the second attempt go further.
        type(inCard<QLineEdit>(*s.view, QStringLiteral("confirmation")), QStringLiteral("abd"));
        inCard<QAbstractButton>(*s.view, QStringLiteral("acceptsTerms"))->click();
        QTest::mouseClick(inCard<SubmitButton>(*s.view, QStringLiteral("submit")), Qt::LeftButton);
        s.save(QStringLiteral("6-register-mismatch"));
        type(inCard<QLineEdit>(*s.view, QStringLiteral("confirmation")), QStringLiteral("abc"));
        QTest::mouseClick(inCard<SubmitButton>(*s.view, QStringLiteral("submit")), Qt::LeftButton);
        // The cast is dereferenced, so the register card must still be up when loading ends: this
        // step relies on the registration being refused.
        QTRY_VERIFY(!qobject_cast<RegisterCard*>(s.view->card())->isLoading());
        s.save(QStringLiteral("7-register-refused"));

        s.go(QStringLiteral("loginLink"));
        s.go(QStringLiteral("forgotLink"));
        s.save(QStringLiteral("8-forgot"));
        // Injected before the click, so that the request meets a dropped connection and the card
        // stays up with its error.
        s.h.f.server.inject("POST", "/api/app/forgot-password", FakeServer::Fault::drop(), -1);
        QTest::mouseClick(inCard<SubmitButton>(*s.view, QStringLiteral("submit")), Qt::LeftButton);
        QTRY_VERIFY(!qobject_cast<ForgotCard*>(s.view->card())->isLoading());
        s.save(QStringLiteral("9-forgot-unreachable"));

        s.view->state()->setScreen(AuthScreen::done(
            QStringLiteral("Vérifiez vos e-mails"), QStringLiteral("Un e-mail vous a été envoyé."), {}));
        waitForCard(*s.view);
        s.save(QStringLiteral("10-done"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestAuthView)
#include "tst_AuthView.moc"

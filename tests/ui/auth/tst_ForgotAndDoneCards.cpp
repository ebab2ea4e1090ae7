/*
 * Checks the password-reset card inside the whole sign-in window and the confirmation card on its
 * own. For the reset card, a key or click sends the address to the test server, and the answer
 * either moves the shared state on to the confirmation or shows an error in the banner. The
 * confirmation card gets two callbacks that only record, so no browser opens and no window has to
 * change. Loading is checked straight after the action, before the event loop can deliver the
 * answer, and the outcome with a retry.
 */
#include "AuthHarness.h"

#include "auth/AuthScreen.h"
#include "auth/CardHeader.h"
#include "auth/DoneCard.h"
#include "auth/ErrorBanner.h"
#include "auth/ForgotCard.h"
#include "auth/LinkButton.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/SubmitButton.h"

#include <QPushButton>

namespace {

// The sign-in screen on screen, moved on to its password-reset card.
struct Screen {
    AuthHarness h;
    std::unique_ptr<AuthView> view;

    // No last address is passed, so the reset card starts with an empty field, which the first
    // test relies on. The link belongs to the sign-in card, so the click has to come after
    // showSignIn has waited for that card.
    Screen() : view(h.showSignIn())
    {
        QTest::mouseClick(inCard<LinkButton>(*view, QStringLiteral("forgotLink")), Qt::LeftButton);
        waitForCard(*view);
    }

    // Looked up afresh at each call because the card can change. It gives null once another card
    // has replaced the reset card, so tests use it only while that one is up.
    ForgotCard* card() const { return qobject_cast<ForgotCard*>(view->card()); }
    QLineEdit* email() const { return inCard<QLineEdit>(*view, QStringLiteral("email")); }
    SubmitButton* submit() const { return inCard<SubmitButton>(*view, QStringLiteral("submit")); }
    ErrorBanner* banner() const { return inCard<ErrorBanner>(*view, QStringLiteral("errorBanner")); }
};

// A confirmation card on its own, with what it asked to open and whether it went back.
struct Done {
    // Both records come before the card, so they exist when it is built with the callbacks that
    // write to them.
    QList<QUrl> opened;
    int backs = 0;
    DoneCard card;

    explicit Done(const std::optional<QString>& devLink)
        : card(
            QStringLiteral("Vérifiez vos e-mails"), QStringLiteral("Un e-mail vous a été envoyé."), devLink,
            [this] { ++backs; }, [this](const QUrl& url) { opened.append(url); })
    {
        card.show();
    }
};

} // namespace

class TestForgotAndDoneCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void anEmptyAddressSendsNothing()
    {
        Screen s;
        QCOMPARE(s.email()->text(), QString());
        QVERIFY(!s.submit()->isEnabled());
        QVERIFY(isDimmed(s.submit()));
        // Return and the click are separate ways to submit, and neither may start a request while
        // the field is empty.
        QTest::keyClick(s.email(), Qt::Key_Return);
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QVERIFY(!s.card()->isLoading());
        QCOMPARE(s.h.requestCount("POST", "/api/app/forgot-password"), 0);
        // A single space is enough to enable the button: this check looks at the text as typed,
        // not as trimmed.
        type(s.email(), QStringLiteral(" "));
        QVERIFY(s.submit()->isEnabled());
    }

    // Return sends the address without the spaces around it; the field and the shared address keep them, nothing is
    // stored, and the confirmation card shows the server's message.
    void returnSendsTheTrimmedAddress()
    {
        Screen s;
        type(s.email(), QStringLiteral("  Atelier@example.be "));
        QTest::keyClick(s.email(), Qt::Key_Return);
        // Read before the answer can arrive. Once the screen is done, card() would be null, so the
        // checks after the wait go through the state and the server's record.
        QVERIFY(s.card()->isLoading());
        QCOMPARE(s.submit()->text(), QStringLiteral("Envoi…"));
        QTRY_COMPARE(s.view->state()->screen().kind, AuthScreen::Case::done);
        const auto sent = s.h.f.server.requests("POST", "/api/app/forgot-password");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value("email").toString(), QStringLiteral("Atelier@example.be"));
        QCOMPARE(s.view->state()->email(), QStringLiteral("  Atelier@example.be "));
        QCOMPARE(s.view->state()->screen().title, QStringLiteral("Vérifiez vos e-mails"));
        QCOMPARE(s.view->state()->screen().message,
            QStringLiteral("Si un compte existe pour cette adresse, un e-mail vous a été envoyé."));
        QVERIFY(!s.h.f.settings.contains(AuthView::lastEmailKey));
    }

    void failuresShowInTheBanner_data()
    {
        QTest::addColumn<FakeServer::Fault>("fault");
        QTest::addColumn<QString>("message");
        // Three ways to fail: a refusal shows the server's own message, while a dropped connection
        // and a 200 whose body is not the expected JSON each get a fixed text of the app.
        QTest::newRow("refused") << FakeServer::Fault::answer(
            FakeServer::Reply::error(429, QStringLiteral("Trop de demandes, réessayez plus tard.")))
                                 << "Trop de demandes, réessayez plus tard.";
        QTest::newRow("dropped") << FakeServer::Fault::drop()
                                 << "Serveur injoignable. Vérifiez votre connexion internet.";
        QTest::newRow("unreadable") << FakeServer::Fault::status(200, "<html>") << "Réponse inattendue du serveur.";
    }
    void failuresShowInTheBanner()
    {
        QFETCH(FakeServer::Fault, fault);
        QFETCH(QString, message);
        Screen s;
        s.h.f.server.inject("POST", "/api/app/forgot-password", fault, -1);
        type(s.email(), QStringLiteral("atelier@example.be"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        // Waits on the loading state rather than on the banner; the cast inside card() holds
        // because a failure leaves the reset card in place.
        QTRY_VERIFY(!s.card()->isLoading());
        QVERIFY(s.banner()->isVisible());
        QCOMPARE(s.banner()->message(), message);
        QCOMPARE(s.view->state()->screen(), AuthScreen::forgot());
        // The button is enabled again, so the user can retry with the same address.
        QVERIFY(s.submit()->isEnabled());
    }

    // The address typed on the reset card is the one on the sign-in card when going back.
    void goingBackKeepsTheAddress()
    {
        Screen s;
        type(s.email(), QStringLiteral("atelier@example.be"));
        QTest::mouseClick(inCard<LinkButton>(*s.view, QStringLiteral("backLink")), Qt::LeftButton);
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
        // Read without waiting for the fade: the new card has its address filled in as soon as it
        // is in place.
        QCOMPARE(inCard<QLineEdit>(*s.view, QStringLiteral("email"))->text(), QStringLiteral("atelier@example.be"));
    }

    // The development box shows only for a link the browser may open: http or https with a host.
    void theDevelopmentBoxOpensOnlyWebLinks_data()
    {
        QTest::addColumn<std::optional<QString>>("devLink");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("https") << std::optional<QString>("https://espace-pro.example.be/confirmer/abc?x=1") << true;
        QTest::newRow("http loopback") << std::optional<QString>("http://127.0.0.1:8080/confirmer/abc") << true;
        QTest::newRow("not an address") << std::optional<QString>("pas un lien") << false;
        QTest::newRow("empty") << std::optional<QString>("") << false;
        QTest::newRow("file") << std::optional<QString>("file:///etc/passwd") << false;
        QTest::newRow("script") << std::optional<QString>("javascript:alert(1)") << false;
        // The scheme is accepted but the host is empty, so looking at the scheme alone would
        // wrongly show the box.
        QTest::newRow("no host") << std::optional<QString>("https:///confirmer") << false;
    }
    void theDevelopmentBoxOpensOnlyWebLinks()
    {
        QFETCH(std::optional<QString>, devLink);
        QFETCH(bool, shown);
        Done d(devLink);
        QCOMPARE(d.card.findChild<CardHeader*>()->title(), QStringLiteral("Vérifiez vos e-mails"));
        QCOMPARE(d.card.findChild<CardHeader*>()->subtitle(), QStringLiteral("Un e-mail vous a été envoyé."));
        auto* open = d.card.findChild<QPushButton*>(QStringLiteral("openLink"));
        // Without a usable link the box and its button are not created at all, rather than hidden,
        // so findChild gives null for both.
        QCOMPARE(d.card.findChild<QWidget*>(QStringLiteral("devBox")) != nullptr, shown);
        QCOMPARE(open != nullptr, shown);
        if (!shown)
            return;
        QTest::mouseClick(open, Qt::LeftButton);
        // One click must open the link once, unchanged, and must not count as going back.
        QCOMPARE(d.opened, QList<QUrl>{QUrl(*devLink)});
        QCOMPARE(d.backs, 0);
    }

    void returnGoesBack()
    {
        Done d(std::nullopt);
        auto* back = d.card.findChild<SubmitButton*>(QStringLiteral("submit"));
        QCOMPARE(back->text(), QStringLiteral("Retour à la connexion"));
        QVERIFY(back->isEnabled());
        // The key goes to the card, not to the button. The count must be exactly 1 here and 2
        // after the click, so an action that fired the callback twice would fail.
        QTest::keyClick(&d.card, Qt::Key_Return);
        QCOMPARE(d.backs, 1);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(d.backs, 2);
    }
};

// Creates the QApplication that initTestCase passes to the style as qApp.
QTEST_MAIN(TestForgotAndDoneCards)
#include "tst_ForgotAndDoneCards.moc"

/*
 * Drives the sign-in card with mouse clicks and key presses against a fake server, then checks
 * what the card shows, which requests went out and what was stored. Each test builds its own
 * Screen, which holds a harness (server, settings, secrets, session store) and the view made from
 * it. The usual path is to add an account, fill the fields, submit, and wait for the answer.
 * Answers arrive through the event loop, so a check placed right after a press sees the loading
 * state, while results need a QTRY macro. Tests with several cases read their rows from the slot
 * of the same name ending in _data.
 */
#include "AuthHarness.h"

#include "auth/AuthScreen.h"
#include "auth/DoneCard.h"
#include "auth/ErrorBanner.h"
#include "auth/LinkButton.h"
#include "auth/LoginCard.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/SubmitButton.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using Phase = AuthStore::Phase;

namespace {

// The sign-in screen on screen, on its sign-in card.
struct Screen {
    // Must stay above view. Members are initialised in declaration order and destroyed in reverse,
    // so the harness exists when showSignIn() is called and outlives the view it returned.
    AuthHarness h;
    std::unique_ptr<AuthView> view;

    explicit Screen(const std::optional<QString>& lastEmail = std::nullopt) : view(h.showSignIn(lastEmail)) { }

    // Looked up on each call because the view replaces its card when the screen changes. The cast
    // gives null while another kind of card is shown, so use the result only while the sign-in
    // card is up.
    LoginCard* card() const { return qobject_cast<LoginCard*>(view->card()); }
    QLineEdit* email() const { return inCard<QLineEdit>(*view, QStringLiteral("email")); }
    QLineEdit* password() const { return inCard<QLineEdit>(*view, QStringLiteral("password")); }
    QLineEdit* server() const { return inCard<QLineEdit>(*view, QStringLiteral("server")); }
    SubmitButton* submit() const { return inCard<SubmitButton>(*view, QStringLiteral("submit")); }
    ErrorBanner* banner() const { return inCard<ErrorBanner>(*view, QStringLiteral("errorBanner")); }
    // Tests call isVisible() on the result to prove that the offer is hidden, so the lookup has to
    // find the button in that state too.
    QPushButton* resend() const { return inCard<QPushButton>(*view, QStringLiteral("resend")); }

    void fill(const QString& address, const QString& secret)
    {
        type(email(), address);
        type(password(), secret);
    }
    // Both halves matter: a message left over in a hidden banner does not count as shown, and a
    // visible banner with another text does not either.
    bool bannerShows(const QString& message) const { return banner()->isVisible() && banner()->message() == message; }
};

} // namespace

// Qt Test finds the tests through the private slots, so a test declared outside that section would
// compile but not run.
class TestLoginCard : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If the fonts do not load, the failed check here keeps the test
    // functions from running at all.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The button is enabled only with both fields filled as typed; a disabled button is dimmed and neither a click
    // nor Return in the password field sends anything.
    void submitFollowsTheFields_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("no password") << "atelier@example.be"
                                     << "" << false;
        QTest::newRow("no e-mail") << ""
                                   << "secret123" << false;
        // Three spaces count as a filled address: the button goes by the raw text being non-empty,
        // although the address is trimmed later when it is sent.
        QTest::newRow("e-mail of spaces") << "   "
                                          << "x" << true;
        QTest::newRow("password of spaces") << "a"
                                            << "  " << true;
        QTest::newRow("both filled") << "atelier@example.be"
                                     << "secret123" << true;
    }
    void submitFollowsTheFields()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        Screen s;
        s.fill(email, password);
        QCOMPARE(s.submit()->isEnabled(), enabled);
        QCOMPARE(isDimmed(s.submit()), !enabled);
        // The presses below are meant for a button that refuses them; with an enabled one they
        // would start a sign-in.
        if (enabled)
            return;
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QTest::keyClick(s.password(), Qt::Key_Return);
        // Return on the card itself is a third way in, next to the button and the password field.
        QTest::keyClick(s.card(), Qt::Key_Return);
        // Loading starts within the press itself, as signInSucceeds() shows, so this check needs
        // no wait. The request count alone would prove less, since it could still be zero because
        // the event loop had not run yet.
        QVERIFY(!s.card()->isLoading());
        QCOMPARE(s.h.requestCount("POST", "/api/app/login"), 0);
    }

    void focusStartsWhereTheUserTypes_data()
    {
        QTest::addColumn<std::optional<QString>>("lastEmail");
        QTest::addColumn<QString>("focused");
        // With no stored address the e-mail field is empty and gets the focus. With one, only the
        // password is left to type, so the focus goes there.
        QTest::newRow("first launch") << std::optional<QString>() << "email";
        QTest::newRow("address stored") << std::optional<QString>("atelier@example.be") << "password";
    }
    void focusStartsWhereTheUserTypes()
    {
        QFETCH(std::optional<QString>, lastEmail);
        QFETCH(QString, focused);
        Screen s(lastEmail);
        QCOMPARE(s.email()->text(), lastEmail.value_or(QString()));
        // focusWidget() is null while no window of the application is active, so the focus cannot
        // be judged before this.
        QVERIFY(QTest::qWaitForWindowActive(s.view.get()));
        // The column holds the object name of the field, "email" or "password", and the expected
        // widget is found by that name.
        QTRY_COMPARE(QApplication::focusWidget(), s.view->card()->findChild<QLineEdit*>(focused));
    }

    void returnInTheEmailFieldMovesToThePassword()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(s.view.get()));
        // Both fields are filled so that the button is enabled: Return here could sign in, and the
        // test proves that it only moves the focus.
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        s.email()->setFocus();
        QTest::keyClick(s.email(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), s.password());
        QCOMPARE(s.h.requestCount("POST", "/api/app/login"), 0);
    }

    // Return in the password field signs in; the server gets the address without the space around it, while the
    // address kept for the next launch is the one typed.
    void signInSucceeds()
    {
        Screen s;
        // Called without arguments, it adds a confirmed account with the address and password that
        // these tests type.
        s.h.addAccount();
        s.fill(QStringLiteral("atelier@example.be "), QStringLiteral("secret123"));
        QTest::keyClick(s.password(), Qt::Key_Return);
        // The checks down to the next wait look at the loading state and must come before the
        // event loop handles the answer. The button is disabled but not dimmed, unlike the one
        // disabled by an empty field, so the two looks must stay apart.
        QVERIFY(s.card()->isLoading());
        QCOMPARE(s.submit()->text(), QStringLiteral("Connexion…"));
        QVERIFY(!s.submit()->isEnabled());
        QVERIFY(!isDimmed(s.submit()));
        QTRY_COMPARE(s.h.auth.phase(), Phase::signedIn);
        // user() is dereferenced only once the phase is signedIn; before that there may be no user
        // to read.
        QCOMPARE(s.h.auth.user()->email, QStringLiteral("atelier@example.be"));
        const auto logins = s.h.f.server.requests("POST", "/api/app/login");
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().json().value("email").toString(), QStringLiteral("atelier@example.be"));
        QCOMPARE(logins.first().json().value("password").toString(), QStringLiteral("secret123"));
        // Waited for, since the address may be written after the phase has changed. It ends in the
        // typed space, whereas the request above carried the address without it.
        QTRY_COMPARE(s.h.f.settings.string(AuthView::lastEmailKey), QStringLiteral("atelier@example.be "));
        QVERIFY(s.h.f.secrets.values().contains(Keychain::tokenAccount));
    }

    void aSecondPressWhileSigningInSendsNothing()
    {
        Screen s;
        s.h.addAccount();
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        // Three attempts follow each other with no wait between them. The second click meets a
        // disabled button, but signIn() is called directly and passes the button by, so the card
        // itself has to ignore a call while it is loading.
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        s.card()->signIn();
        QTRY_COMPARE(s.h.auth.phase(), Phase::signedIn);
        QCOMPARE(s.h.requestCount("POST", "/api/app/login"), 1);
    }

    // A refusal shows the server's message; the password is emptied and focused, the address stays and nothing is
    // stored.
    void aRefusalShowsTheServersMessage()
    {
        Screen s;
        s.h.addAccount();
        // Only the focus check further down needs an active window; tests that do not look at the
        // focus go without this wait.
        QVERIFY(QTest::qWaitForWindowActive(s.view.get()));
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("wrong"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        // Loading was already on when the click returned, so seeing it off means that the answer
        // has been handled and the card has settled.
        QTRY_VERIFY(!s.card()->isLoading());
        QVERIFY(s.bannerShows(QStringLiteral("E-mail ou mot de passe incorrect.")));
        QVERIFY(!s.resend()->isVisible());
        QCOMPARE(s.email()->text(), QStringLiteral("atelier@example.be"));
        QCOMPARE(s.password()->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), s.password());
        QCOMPARE(s.submit()->text(), QStringLiteral("Se connecter"));
        QCOMPARE(s.h.auth.phase(), Phase::restoring);
        QVERIFY(!s.h.f.settings.contains(AuthView::lastEmailKey));
    }

    // The errors that are not the server's refusal, each in the banner with its own text.
    void failuresShowTheirText_data()
    {
        QTest::addColumn<QString>("server");
        // The status with which saving a secret is refused. It is 0 in the rows where the sign-in
        // fails earlier, over the server address.
        QTest::addColumn<int>("keychainRefusal");
        QTest::addColumn<QString>("message");
        // "refused" is a marker that the test replaces with refusedAddress(). Any other text is
        // put in the field as it stands, and an empty one leaves the harness's own server in use.
        QTest::newRow("unreachable") << "refused" << 0 << "Serveur injoignable. Vérifiez votre connexion internet.";
        // Plain http to this host gets the same message as text that is no address at all, while
        // https to the same host is accepted as a custom server further down.
        QTest::newRow("http to another machine") << "http://pro.example.be" << 0 << "Adresse du serveur invalide.";
        QTest::newRow("not an address") << "pas une adresse" << 0 << "Adresse du serveur invalide.";
        // The server accepts this sign-in and only saving the session fails. The code given to
        // refuseSaves() comes back in brackets in the message, so change the two together.
        QTest::newRow("keychain refuses")
            << "" << -25308 << "Impossible d'enregistrer la session dans le trousseau de clés (-25308).";
    }
    void failuresShowTheirText()
    {
        QFETCH(QString, server);
        QFETCH(int, keychainRefusal);
        QFETCH(QString, message);
        Screen s;
        s.h.addAccount();
        s.h.f.secrets.refuseSaves(keychainRefusal);
        if (!server.isEmpty()) {
            // setText() works while the server section is still closed, so the section need not be
            // opened first.
            s.server()->setText(server == u"refused" ? refusedAddress() : server);
        }
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QTRY_VERIFY(!s.card()->isLoading());
        // On failure the log shows the message that the banner really had.
        QVERIFY2(s.bannerShows(message), qPrintable(s.banner()->message()));
        QVERIFY(!s.resend()->isVisible());
        QVERIFY(!s.h.f.settings.contains(AuthView::lastEmailKey));
        // Matters most for the keychain row: the password was right, yet a session that could not
        // be saved must not count as signed in.
        QVERIFY(s.h.auth.phase() != Phase::signedIn);
    }

    // Refused as not confirmed: the banner offers to send the link again; a confirmation card titled "Lien renvoyé"
    // follows, with the server's message.
    void anUnconfirmedAddressCanHaveItsLinkSentAgain()
    {
        Screen s;
        // The second argument makes the account unconfirmed. The password typed below is the right
        // one, so the refusal comes from the missing confirmation alone.
        s.h.addAccount(QStringLiteral("atelier@example.be"), false);
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QTRY_VERIFY(!s.card()->isLoading());
        QVERIFY(s.bannerShows(QStringLiteral("Confirmez votre adresse e-mail avant de vous connecter.")));
        QVERIFY(s.card()->isUnverified());
        QVERIFY(s.resend()->isVisible());

        QTest::mouseClick(s.resend(), Qt::LeftButton);
        // The press only sends the request; the screen changes when the answer is in.
        QTRY_COMPARE(s.view->state()->screen().kind, AuthScreen::Case::done);
        const AuthScreen& done = s.view->state()->screen();
        QCOMPARE(done.title, QStringLiteral("Lien renvoyé"));
        QCOMPARE(done.message, QStringLiteral("Un nouveau lien de confirmation vous a été envoyé."));
        QVERIFY(done.devLink);
        const auto sent = s.h.f.server.requests("POST", "/api/app/resend-verification");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value("email").toString(), QStringLiteral("atelier@example.be"));
        // The state could change without the view following it, so the card that is really shown
        // is checked as well.
        QVERIFY(qobject_cast<DoneCard*>(s.view->card()));
    }

    void aFailedResendKeepsTheOffer()
    {
        Screen s;
        s.h.addAccount(QStringLiteral("atelier@example.be"), false);
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QTRY_VERIFY(s.resend()->isVisible());
        // Set before the press, so that the resend request meets this 429 instead of the server's
        // own answer.
        s.h.f.server.inject("POST", "/api/app/resend-verification",
            FakeServer::Fault::answer(FakeServer::Reply::error(429, QStringLiteral("Trop de demandes."))));
        QTest::mouseClick(s.resend(), Qt::LeftButton);
        // The banner is already visible with the "not confirmed" message, so waiting for
        // visibility alone would pass at once. Waiting for the new text is what proves that the
        // second answer arrived.
        QTRY_VERIFY(s.bannerShows(QStringLiteral("Trop de demandes.")));
        QVERIFY(s.resend()->isVisible());
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
    }

    // Each press of the resend button sends one more request: it has no guard.
    void resendHasNoGuard()
    {
        Screen s;
        s.h.addAccount(QStringLiteral("atelier@example.be"), false);
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        s.card()->signIn();
        QTRY_VERIFY(s.resend()->isVisible());
        // Created after the refused sign-in, so it counts only the screen changes caused by the
        // two resends.
        QSignalSpy moves(s.view->state(), &AuthViewState::screenChanged);
        // Both calls must be made before the event loop runs. Once the first answer is handled the
        // view shows the confirmation card, and card() would return null for the second call.
        s.card()->resend();
        s.card()->resend();
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
        // Each answer carries its own link, so each success shows a confirmation card of its own.
        QTRY_COMPARE(moves.count(), 2);
        QCOMPARE(s.h.requestCount("POST", "/api/app/resend-verification"), 2);
        QCOMPARE(s.view->state()->screen().title, QStringLiteral("Lien renvoyé"));
    }

    void aLaterFailureHidesTheResendOffer()
    {
        Screen s;
        s.h.addAccount(QStringLiteral("atelier@example.be"), false);
        s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        s.card()->signIn();
        QTRY_VERIFY(s.resend()->isVisible());
        // The account is still unconfirmed, but with a wrong password the server answers about the
        // password, which is a failure without a resend offer.
        type(s.password(), QStringLiteral("wrong"));
        s.card()->signIn();
        // Read before the answer can arrive: starting a sign-in clears the old banner and the
        // offer at once. The refusal then brings back the banner only.
        QVERIFY(!s.banner()->isVisible());
        QVERIFY(!s.resend()->isVisible());
        QTRY_VERIFY(s.bannerShows(QStringLiteral("E-mail ou mot de passe incorrect.")));
        QVERIFY(!s.resend()->isVisible());
    }

    // The server field is written before every sign-in and before leaving for the reset or sign-up card: trimmed
    // of white space and "/", and removed when empty or the default address.
    void theServerAddressIsStoredBeforeLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stored"); // "-": no address stored; "=": as before
        const QString custom = QStringLiteral("https://pro.example.be");
        // {fake} stands for the base URL of the fake server, known only once it runs. The typed
        // text loses both outer spaces and the final slash, which leaves exactly {fake} to store.
        QTest::newRow("spaces and slash, sign-in") << " {fake}/ "
                                                   << "signIn"
                                                   << "{fake}";
        QTest::newRow("custom, reset") << custom << "forgot" << custom;
        QTest::newRow("custom, sign-up") << custom << "register" << custom;
        QTest::newRow("emptied, sign-in") << ""
                                          << "signIn"
                                          << "-";
        // {default} is not typed: it tells the test to press the button that fills in the default
        // address.
        QTest::newRow("default button, sign-in") << "{default}"
                                                 << "signIn"
                                                 << "-";
        QTest::newRow("default typed, sign-up") << APIClient::defaultServer() << "register"
                                                << "-";
        // Closing the section is not leaving the card, so the edited address stays in the field
        // and the settings keep the old one.
        QTest::newRow("edited, section closed") << custom << "close"
                                                << "=";
    }
    void theServerAddressIsStoredBeforeLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QString, stored);
        Screen s;
        const QString fake = s.h.f.server.baseUrl();
        typed.replace(QStringLiteral("{fake}"), fake);
        stored.replace(QStringLiteral("{fake}"), fake);
        // The address stored at the start. The field has to show it when the card opens, and the
        // "=" row has to end with it unchanged.
        const QString before = s.h.f.settings.string(APIClient::serverKey);
        QCOMPARE(s.server()->text(), before);
        auto* toggle = inCard<QToolButton>(*s.view, QStringLiteral("serverToggle"));
        QVERIFY(!s.server()->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(s.server()->isVisible());
        if (typed == u"{default}") {
            QTest::mouseClick(inCard<QPushButton>(*s.view, QStringLiteral("defaultServer")), Qt::LeftButton);
            QCOMPARE(s.server()->text(), APIClient::defaultServer());
            // The button fills the field and nothing more; the stored address changes only when
            // the card is left or a sign-in starts.
            QCOMPARE(s.h.f.settings.string(APIClient::serverKey), before);
        } else {
            type(s.server(), typed);
        }

        if (action == u"signIn") {
            s.fill(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
            QTest::mouseClick(s.submit(), Qt::LeftButton);
            // No account was added, so the sign-in does not succeed. Only the address it was sent
            // to matters here.
            QTRY_VERIFY(!s.card()->isLoading());
            // With nothing stored the request falls back to the default address. For an emptied
            // field the expected URL is therefore defaultServer() followed by the path, which also
            // shows that the field was written before the request was built.
            const QString expected = stored == u"-" ? APIClient::defaultServer() : stored;
            QCOMPARE(s.h.f.network.sent().constLast().url().toString(), expected + QStringLiteral("/api/app/login"));
        } else if (action == u"forgot") {
            QTest::mouseClick(inCard<LinkButton>(*s.view, QStringLiteral("forgotLink")), Qt::LeftButton);
            QCOMPARE(s.view->state()->screen(), AuthScreen::forgot());
        } else if (action == u"register") {
            QTest::mouseClick(inCard<LinkButton>(*s.view, QStringLiteral("registerLink")), Qt::LeftButton);
            QCOMPARE(s.view->state()->screen(), AuthScreen::registerAccount());
        } else {
            QTest::mouseClick(toggle, Qt::LeftButton);
            QVERIFY(!s.server()->isVisible());
        }
        // For "-" the key itself must be gone; comparing with an empty string would not tell a
        // removed address from an empty one that was stored.
        if (stored == u"=")
            QCOMPARE(s.h.f.settings.string(APIClient::serverKey), before);
        else if (stored == u"-")
            QVERIFY(!s.h.f.settings.contains(APIClient::serverKey));
        else
            QCOMPARE(s.h.f.settings.string(APIClient::serverKey), stored);
    }

    // The reset request goes to the address typed on the sign-in card.
    void theResetCardTalksToTheServerTyped()
    {
        Screen s;
        // A second server beside the harness's own, so that the two request counts tell which of
        // them the reset card talked to.
        FakeServer other;
        auto* toggle = inCard<QToolButton>(*s.view, QStringLiteral("serverToggle"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        type(s.server(), other.baseUrl());
        type(s.email(), QStringLiteral("atelier@example.be"));
        QTest::mouseClick(inCard<LinkButton>(*s.view, QStringLiteral("forgotLink")), Qt::LeftButton);
        // Both cards have a button named "submit", so looking it up too early could find the one
        // on the sign-in card.
        waitForCard(*s.view);
        // Nothing is typed on the reset card: the address came along from the sign-in card, which
        // is why the button can be pressed straight away.
        QTest::mouseClick(inCard<SubmitButton>(*s.view, QStringLiteral("submit")), Qt::LeftButton);
        QTRY_COMPARE(s.view->state()->screen().kind, AuthScreen::Case::done);
        QCOMPARE(other.requests("POST", "/api/app/forgot-password").size(), 1);
        QCOMPARE(s.h.requestCount("POST", "/api/app/forgot-password"), 0);
    }
};

// Creates main() with an application object and runs the class. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLoginCard)
#include "tst_LoginCard.moc"

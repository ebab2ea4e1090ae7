/*
 * Fills in and submits the sign-up card against a fake server, and checks when the form may be
 * sent, where its errors appear and what is kept afterwards. Each test's Screen opens the sign-in
 * card and follows its link, so the tests begin with the sign-up card in place. fillValidForm()
 * gives a form that can be sent, and a test then spoils one part of it or injects a server answer.
 * Errors found by the card show within the press, while those from the server need a wait. A
 * successful sign-up shares its address with the other cards through the view's state and the
 * settings.
 */
#include "AuthHarness.h"

#include "auth/AuthField.h"
#include "auth/AuthScreen.h"
#include "auth/ErrorBanner.h"
#include "auth/LinkButton.h"
#include "auth/LoginCard.h"
#include "auth/RegisterCard.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/SubmitButton.h"

#include <QCheckBox>

namespace {

const QString mismatch = QStringLiteral("Les deux mots de passe ne correspondent pas.");

// The sign-in screen on screen, moved on to its sign-up card.
struct Screen {
    // Has to be declared before view, whose initialiser already uses it.
    AuthHarness h;
    std::unique_ptr<AuthView> view;

    explicit Screen(const QString& sharedEmail = QString()) : view(h.showSignIn(sharedEmail, QSize(1100, 900)))
    {
        QTest::mouseClick(inCard<LinkButton>(*view, QStringLiteral("registerLink")), Qt::LeftButton);
        // The link only starts the change of card. Without this wait the first lookup in a test
        // could still search the sign-in card.
        waitForCard(*view);
    }

    RegisterCard* card() const { return qobject_cast<RegisterCard*>(view->card()); }
    QLineEdit* input(const QString& key) const { return inCard<QLineEdit>(*view, key); }
    // The input carries the bare key as its name and the field around it the key plus "Field":
    // "email" lies in "emailField".
    AuthField* field(const QString& key) const { return inCard<AuthField>(*view, key + QStringLiteral("Field")); }
    QCheckBox* terms() const { return inCard<QCheckBox>(*view, QStringLiteral("acceptsTerms")); }
    SubmitButton* submit() const { return inCard<SubmitButton>(*view, QStringLiteral("submit")); }
    ErrorBanner* banner() const { return inCard<ErrorBanner>(*view, QStringLiteral("errorBanner")); }

    // Fills the form of a new workshop; the passwords match and the terms are accepted.
    void fillValidForm(const QString& email = QStringLiteral("nouveau@atelier.be"))
    {
        // The optional vatNumber, phone and city are left alone. The password has 12 characters,
        // above the 10 that the field's hint asks for.
        type(input(QStringLiteral("firstName")), QStringLiteral("Lea"));
        type(input(QStringLiteral("lastName")), QStringLiteral("Martin"));
        type(input(QStringLiteral("company")), QStringLiteral("Martin Performance"));
        type(input(QStringLiteral("email")), email);
        type(input(QStringLiteral("password")), QStringLiteral("motdepasse10"));
        type(input(QStringLiteral("confirmation")), QStringLiteral("motdepasse10"));
        // Only an unticked box is clicked, so filling the form twice does not undo the acceptance.
        // The click lands 4 pixels from the left edge, on the box, rather than in the middle of
        // the widget.
        if (!terms()->isChecked())
            QTest::mouseClick(terms(), Qt::LeftButton, {}, QPoint(4, terms()->height() / 2));
    }
    // The fields that show an error, with their messages.
    QMap<QString, QString> shownErrors() const
    {
        // A QMap keeps its keys sorted, so lists compared with keys() must be in alphabetical
        // order, such as "email" before "password".
        QMap<QString, QString> shown;
        for (const QString& key : RegisterCard::fieldKeys()) {
            // error() decides, not the text: shownMessage() also returns the hint of a field that
            // has no error.
            if (field(key)->error())
                shown.insert(key, field(key)->shownMessage());
        }
        return shown;
    }
};

} // namespace

class TestRegisterCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The five required fields (as typed: spaces count) and the ticked box enable the button; the optional
    // fields, the confirmation and the password's length do not count.
    void theButtonNeedsTheRequiredFieldsAndTheTerms_data()
    {
        // Either a key alone, which empties that field, or "key=text", which replaces its content.
        // An empty string leaves the form complete.
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("complete") << "" << true << true;
        QTest::newRow("terms not accepted") << "" << false << false;
        for (const char* key : {"firstName", "lastName", "company", "email", "password"})
            QTest::addRow("no %s", key) << key << true << false;
        // An empty confirmation differs from the password, yet the button stays enabled: the two
        // are compared only on submission.
        for (const char* key : {"vatNumber", "phone", "city", "confirmation"})
            QTest::addRow("no %s", key) << key << true << true;
        QTest::newRow("first name of spaces") << "firstName=   " << true << true;
        QTest::newRow("short password") << "password=abc" << true << true;
    }
    void theButtonNeedsTheRequiredFieldsAndTheTerms()
    {
        QFETCH(QString, cleared);
        QFETCH(bool, terms);
        QFETCH(bool, enabled);
        Screen s;
        s.fillValidForm();
        // fillValidForm() leaves this field empty, so it gets a value here for the "no vatNumber"
        // row to take away.
        type(s.input(QStringLiteral("vatNumber")), QStringLiteral("BE0123456789"));
        if (!cleared.isEmpty()) {
            // "firstName=   " splits into the key and three spaces. "phone" gives a single part,
            // and value(1) then returns an empty string instead of reading past the end.
            const QStringList parts = cleared.split(u'=');
            type(s.input(parts.first()), parts.value(1));
        }
        // The form was filled with the box ticked, so one more click unticks it.
        if (!terms)
            QTest::mouseClick(s.terms(), Qt::LeftButton, {}, QPoint(4, s.terms()->height() / 2));
        QCOMPARE(s.terms()->isChecked(), terms);
        QCOMPARE(s.card()->canSubmit(), enabled);
        QCOMPARE(s.submit()->isEnabled(), enabled);
        QCOMPARE(isDimmed(s.submit()), !enabled);
        // Return and a direct call both pass the disabled button by. The card has to refuse by
        // itself, and quietly: it neither starts loading nor marks a field.
        if (!enabled) {
            QTest::keyClick(s.input(QStringLiteral("company")), Qt::Key_Return);
            s.card()->submit();
            QVERIFY(!s.card()->isLoading());
            QVERIFY(s.card()->fieldErrors().isEmpty());
        }
    }

    // Different passwords are told under "Confirmation" only, and nothing is sent.
    void differentPasswordsSendNothing()
    {
        Screen s;
        s.h.f.server.setStrict(true);
        s.fillValidForm();
        type(s.input(QStringLiteral("confirmation")), QStringLiteral("motdepasse11"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        // The passwords are compared within the click, before any request, so loading does not
        // start and the error is there without a wait.
        QVERIFY(!s.card()->isLoading());
        // Comparing the whole map also proves that no other field shows an error.
        QCOMPARE(s.shownErrors(), (QMap<QString, QString>{{QStringLiteral("confirmation"), mismatch}}));
        QVERIFY(!s.banner()->isVisible());
        QCOMPARE(s.h.requestCount("POST", "/api/app/register"), 0);
        QVERIFY(s.h.f.server.unexpectedRequests().isEmpty());
    }

    // Return in a field presses the card's default button.
    void returnCreatesTheAccount()
    {
        Screen s;
        s.fillValidForm(QStringLiteral("  Nouveau@Atelier.BE "));
        QTest::keyClick(s.input(QStringLiteral("city")), Qt::Key_Return);
        // Read before the answer is handled, while the button still shows its loading text.
        QVERIFY(s.card()->isLoading());
        QCOMPARE(s.submit()->text(), QStringLiteral("Création…"));
        QVERIFY(!s.submit()->isEnabled());
        QTRY_COMPARE(s.view->state()->screen().kind, AuthScreen::Case::done);

        // The form went as typed; what is kept is trimmed and in lower case.
        const auto sent = s.h.f.server.requests("POST", "/api/app/register");
        QCOMPARE(sent.size(), 1);
        // The confirmation and the acceptance of the terms are not sent, while the optional fields
        // are sent even when empty, as the city is here.
        QCOMPARE(sent.first().jsonKeys(),
            (QStringList{"city", "company", "email", "firstName", "lastName", "password", "phone", "vatNumber"}));
        QCOMPARE(sent.first().json().value("email").toString(), QStringLiteral("  Nouveau@Atelier.BE "));
        QCOMPARE(sent.first().json().value("city").toString(), QString());
        const AuthScreen& done = s.view->state()->screen();
        QCOMPARE(done.title, QStringLiteral("Vérifiez vos e-mails"));
        QCOMPARE(done.message, QStringLiteral("Compte créé. Confirmez votre adresse e-mail pour vous connecter."));
        // Two places hold the address: the state, which the other cards read in this run, and the
        // settings, for the next launch. Both must get the cleaned form.
        QCOMPARE(s.view->state()->email(), QStringLiteral("nouveau@atelier.be"));
        QCOMPARE(s.h.f.settings.string(AuthView::lastEmailKey), QStringLiteral("nouveau@atelier.be"));

        // Back on the sign-in card, the address is there.
        waitForCard(*s.view);
        // Return on the confirmation card leads back to signing in.
        QTest::keyClick(s.view->card(), Qt::Key_Return);
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
        QCOMPARE(inCard<QLineEdit>(*s.view, QStringLiteral("email"))->text(), QStringLiteral("nouveau@atelier.be"));
    }

    // A 422 answer puts its messages under the fields it names (a hint gives way to the error), with no banner; an
    // unknown key shows nowhere. Without field messages the banner shows the message.
    void theServersFieldMessagesShowUnderTheirFields_data()
    {
        QTest::addColumn<FakeServer::Reply>("reply");
        QTest::addColumn<QString>("banner"); // empty: hidden
        QTest::addColumn<QStringList>("fieldsInError");
        QTest::newRow("e-mail and password")
            << FakeServer::Reply::error(422, QStringLiteral("Vérifiez le formulaire."), {},
                   {{QStringLiteral("email"), QStringLiteral("Cette adresse est déjà utilisée.")},
                       {QStringLiteral("password"), QStringLiteral("Trop court.")}})
            << "" << QStringList{"email", "password"};
        // The card has no field with this key, so its message is not shown. The banner stays
        // hidden all the same, because the answer did carry field messages.
        QTest::newRow("unknown key only") << FakeServer::Reply::error(
            422, QStringLiteral("Vérifiez le formulaire."), {}, {{QStringLiteral("siret"), QStringLiteral("Inconnu.")}})
                                          << "" << QStringList{};
        QTest::newRow("no field messages") << FakeServer::Reply::error(422, QStringLiteral("Vérifiez le formulaire."))
                                           << "Vérifiez le formulaire." << QStringList{};
        // With no body there is no server message to show, so the banner falls back on a fixed
        // text.
        QTest::newRow("no body") << FakeServer::Reply::empty(422) << "Formulaire invalide." << QStringList{};
        QTest::newRow("other refusal") << FakeServer::Reply::error(503, QStringLiteral("Maintenance en cours."))
                                       << "Maintenance en cours." << QStringList{};
    }
    void theServersFieldMessagesShowUnderTheirFields()
    {
        QFETCH(FakeServer::Reply, reply);
        QFETCH(QString, banner);
        QFETCH(QStringList, fieldsInError);
        // A shared address that differs from the one fillValidForm() types, so that the end of the
        // test can tell which of the two was kept.
        Screen s(QStringLiteral("atelier@example.be"));
        s.h.f.server.inject("POST", "/api/app/register", FakeServer::Fault::answer(reply));
        s.fillValidForm();
        // The hint is there before the submission; in the first row the server's "Trop court." has
        // to take its place.
        QCOMPARE(s.field(QStringLiteral("password"))->shownMessage(), QStringLiteral("10 caractères minimum."));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QTRY_VERIFY(!s.card()->isLoading());

        QCOMPARE(s.shownErrors().keys(), fieldsInError);
        if (fieldsInError.contains(u"password"))
            QCOMPARE(s.field(QStringLiteral("password"))->shownMessage(), QStringLiteral("Trop court."));
        QCOMPARE(s.banner()->isVisible(), !banner.isEmpty());
        if (!banner.isEmpty())
            QCOMPARE(s.banner()->message(), banner);
        // The form keeps what was typed and nothing is kept.
        QCOMPARE(s.card()->form().company, QStringLiteral("Martin Performance"));
        QCOMPARE(s.view->state()->screen(), AuthScreen::registerAccount());
        QCOMPARE(s.h.f.settings.string(AuthView::lastEmailKey), QStringLiteral("atelier@example.be"));
        QCOMPARE(s.view->state()->email(), QStringLiteral("atelier@example.be"));
    }

    // Messages stay while the user types and go at the next submission.
    void errorsStayUntilTheNextSubmission()
    {
        Screen s;
        s.fillValidForm();
        type(s.input(QStringLiteral("confirmation")), QStringLiteral("autre"));
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        QCOMPARE(s.shownErrors().keys(), QStringList{"confirmation"});
        type(s.input(QStringLiteral("confirmation")), QStringLiteral("motdepasse10"));
        // The passwords match again at this point, yet the message is still there: typing does not
        // check the form anew.
        QCOMPARE(s.shownErrors().keys(), QStringList{"confirmation"});
        QTest::mouseClick(s.submit(), Qt::LeftButton);
        // Checked before the answer arrives: the submission itself clears the old errors.
        QVERIFY(s.shownErrors().isEmpty());
        QTRY_COMPARE(s.view->state()->screen().kind, AuthScreen::Case::done);
    }

    // The form starts empty but for the shared address, each time the card is shown.
    void eachVisitStartsAFreshForm()
    {
        Screen s(QStringLiteral("atelier@example.be"));
        QCOMPARE(s.input(QStringLiteral("email"))->text(), QStringLiteral("atelier@example.be"));
        // This address is only typed, not submitted, so it must not become the shared one.
        s.fillValidForm(QStringLiteral("autre@example.be"));
        QTest::mouseClick(inCard<LinkButton>(*s.view, QStringLiteral("loginLink")), Qt::LeftButton);
        QCOMPARE(s.view->state()->screen(), AuthScreen::login());
        // Each change of card is waited for before the next link is looked up, since the lookup
        // searches the card that is shown.
        waitForCard(*s.view);
        QTest::mouseClick(inCard<LinkButton>(*s.view, QStringLiteral("registerLink")), Qt::LeftButton);
        waitForCard(*s.view);
        QCOMPARE(s.input(QStringLiteral("email"))->text(), QStringLiteral("atelier@example.be"));
        // Going through fieldKeys() means that a field added to the card later is checked here
        // without a change to the test.
        for (const QString& key : RegisterCard::fieldKeys()) {
            if (key != u"email")
                QCOMPARE(s.input(key)->text(), QString());
        }
        QVERIFY(!s.terms()->isChecked());
        QVERIFY(!s.submit()->isEnabled());
    }
};

QTEST_MAIN(TestRegisterCard)
#include "tst_RegisterCard.moc"

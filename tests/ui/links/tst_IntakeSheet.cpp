/*
 * Drives the intake sheet as a user would, against a fake server. A test prepares the account's
 * forms and link or injects a fault, opens the sheet, waits for info() to be filled, then clicks
 * and compares the widgets with the requests the server logged. Replies arrive through the event
 * loop, hence the QTRY_ checks for what should happen and the short fixed waits before checking
 * that something did not. The Intake fixture owns the session, the optional sync engine and the
 * sheet, and the order in which they are made and destroyed matters.
 */
#include "../shell/ShellHarness.h"
#include "Await.h"
#include "TestPaths.h"

#include "clients/ClientsView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/ProgressSpinner.h"
#include "kit/SectionTitle.h"
#include "kit/ToggleSwitch.h"
#include "links/IntakeRequestCard.h"
#include "links/IntakeSheet.h"
#include "links/LinkField.h"

#include "account/Keychain.h"
#include "model/Client.h"
#include "sync/SyncEngine.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// One received form as the server lists it, with the same phone and vehicle brand whatever the
// names. Two empty names give the form that the sheet titles "Client sans nom".
QJsonObject form(qint64 id, const QString& first, const QString& last)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("createdAt"), QStringLiteral("2026-03-14T09:30:00Z")},
        {QStringLiteral("client"),
            QJsonObject{{QStringLiteral("firstName"), first}, {QStringLiteral("lastName"), last},
                {QStringLiteral("phone"), QStringLiteral("0470 12 34 56")}}},
        {QStringLiteral("vehicle"), QJsonObject{{QStringLiteral("brand"), QStringLiteral("Audi")}}}};
}

// A signed-in session over the fake server, the intake sheet made on it, and the uuids it called back with.
struct Intake {
    // Declared first because members are built in this order: account refers into it, and the
    // engine works on its library.
    ShellHarness shell;
    FakeServer::Account& account = shell.h.addAccount();
    std::unique_ptr<SyncEngine> engine;
    QStringList accepted;
    // Runs inside the sheet's callback, after the uuid has been appended, so a test can look at
    // the sheet's state at that very moment.
    std::function<void(const QString&)> onAccepted;
    std::unique_ptr<IntakeSheet> sheet;

    // The log is emptied after the sign-in, so that whatever the restore sent is not counted
    // against the sheet.
    Intake()
    {
        shell.h.keepSession(account);
        Await::done(shell.h.auth.restore());
        server().clearLog();
    }
    // The sheet holds a callback into this object and was given the engine's raw pointer, so it
    // goes before the engine, which in turn goes before the library it works on.
    ~Intake()
    {
        sheet.reset();
        engine.reset();
    }

    FakeServer& server() { return shell.h.f.server; }
    int count(const QByteArray& method, const QString& path) const { return shell.h.requestCount(method, path); }
    // Removing the token after the session was restored gives the state noToken() needs: signed
    // in, with nothing to authenticate a request.
    void forgetToken() { Await::done(shell.h.f.secrets.remove(Keychain::tokenAccount)); }

    // Call this before open() or environment(): the services carry a plain pointer read at that
    // moment, so an engine made later would not reach the sheet. Without this call the pointer is
    // null and an acceptance ends without a synchronisation.
    void withEngine()
    {
        engine = std::make_unique<SyncEngine>(*shell.library, account.id, shell.h.auth.api(), &shell.h.f.settings,
            SyncEngine::secretToken(&shell.h.f.secrets));
    }

    AppServices environment()
    {
        AppServices environment = shell.environment();
        environment.sync = engine.get();
        return environment;
    }

    // The callback captures this, so the fixture must stay in place while the sheet can still call
    // back. The returned sheet remains owned by the fixture, except where workAfterClosing() takes
    // it over.
    IntakeSheet& open()
    {
        sheet = std::make_unique<IntakeSheet>(environment(), [this](const QString& uuid) {
            accepted.append(uuid);
            if (onAccepted)
                onAccepted(uuid);
        });
        sheet->open();
        return *sheet;
    }

    // Finds a child by type and object name among those on screen. isVisible() is false when the
    // sheet itself is hidden, so nothing is found after it closes. The result is null when there
    // is no match, which the tests use to show that a part is absent.
    template <typename T> T* visible(const QString& name) const
    {
        for (T* child : sheet->findChildren<T*>(name)) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }
    QPushButton* button(const QString& name) const { return visible<QPushButton>(name); }
    // No visible error widget gives an empty string, so comparing with QString() checks that no
    // error is displayed.
    QString errorShown() const
    {
        auto* error = visible<QWidget>(QStringLiteral("intakeError"));
        return error ? error->findChild<QLabel*>()->text() : QString();
    }
    // Chooses by role, so a test does not depend on a label or a position. The click runs the
    // connected handlers before it returns, and the dialog is not touched afterwards. With no
    // match, QFAIL records the failure and leaves this helper, while the calling test goes on.
    static void answer(QMessageBox* dialog, QMessageBox::ButtonRole role)
    {
        for (QAbstractButton* button : dialog->buttons()) {
            if (dialog->buttonRole(button) == role) {
                button->click();
                return;
            }
        }
        QFAIL("the dialog has no button of that role");
    }
};

} // namespace

// There is no reset between tests: each one builds its own Intake, with a fresh account and an
// empty request log, and the one that changes the process-wide mood puts it back itself.
class tst_IntakeSheet : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. Fonts and style belong to the application, so the size and
    // pixel checks below are made with them in place.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The local mode shows its notice and never calls the server.
    void localNotice()
    {
        Intake t;
        // Replaces the signed-in state that the fixture restored, before the sheet is made.
        t.shell.h.auth.startLocal();
        IntakeSheet& sheet = t.open();
        QCOMPARE(sheet.size(), IntakeSheet::sheetSize);
        QCOMPARE(sheet.headerTitle(), QStringLiteral("LIEN CLIENT ET FICHES REÇUES"));
        // Gives a request time to go out, so the empty log below means that none was sent.
        QTest::qWait(50);
        QVERIFY(t.visible<QWidget>(QStringLiteral("intakeLocalNotice")));
        QVERIFY(!t.visible<ProgressSpinner>(QStringLiteral("intakeSpinner")));
        QVERIFY(!t.visible<QWidget>(QStringLiteral("intakeLinkCard")));
        QVERIFY(!t.visible<QWidget>(QStringLiteral("intakeListTitle")));
        QVERIFY(t.server().requests().isEmpty());
    }

    // Signed in without a token: the spinner stays, nothing is said, and "Terminé" still closes.
    void noToken()
    {
        Intake t;
        t.forgetToken();
        IntakeSheet& sheet = t.open();
        QTest::qWait(50);
        QVERIFY(t.visible<ProgressSpinner>(QStringLiteral("intakeSpinner")));
        QCOMPARE(t.errorShown(), QString());
        QVERIFY(t.server().requests().isEmpty());
        QTest::mouseClick(t.button(QStringLiteral("intakeDone")), Qt::LeftButton);
        QVERIFY(!sheet.isVisible());
    }

    // Four failures of the first read: an error whose own text is shown as it is, a reply with a
    // link but no "requests", a 401, and a dropped connection. The second shows that a partial
    // reply is refused whole: info() stays empty although the link was there.
    void firstReadFails_data()
    {
        QTest::addColumn<FakeServer::Fault>("fault");
        QTest::addColumn<QString>("message");

        QTest::newRow("refused") << FakeServer::Fault::answer(FakeServer::Reply::error(500, QStringLiteral("Panne.")))
                                 << QStringLiteral("Panne.");
        QTest::newRow("no requests") << FakeServer::Fault::answer(
            FakeServer::Reply::json({{QStringLiteral("url"), QStringLiteral("https://x.be/f")}}))
                                     << QStringLiteral("Réponse inattendue du serveur.");
        QTest::newRow("session refused") << FakeServer::Fault::status(401)
                                         << QStringLiteral("Session expirée, reconnectez-vous.");
        QTest::newRow("unreachable") << FakeServer::Fault::drop()
                                     << QStringLiteral("Serveur injoignable. Vérifiez votre connexion internet.");
    }

    // The message shows above the spinner; the session stays.
    void firstReadFails()
    {
        QFETCH(FakeServer::Fault, fault);
        QFETCH(QString, message);
        Intake t;
        t.server().inject("GET", QStringLiteral("/api/app/intake"), fault, -1);
        IntakeSheet& sheet = t.open();
        // The message comes with a later turn of the event loop, so it is polled. Once it shows,
        // the read has ended and the rest can be checked directly.
        QTRY_COMPARE(t.errorShown(), message);
        QCOMPARE(sheet.errorMessage(), message);
        QVERIFY(!sheet.info());
        QVERIFY(t.visible<ProgressSpinner>(QStringLiteral("intakeSpinner")));
        QCOMPARE(t.shell.h.auth.phase(), AuthStore::Phase::signedIn);
    }

    // A reply without "reminders" shows the switch off; the heading counts the forms, one card each.
    void loadedContent()
    {
        Intake t;
        // The third form has no name, which exercises the fallback title checked on cards.at(2).
        t.account.intakeRequests = {form(1, QStringLiteral("Ann"), QStringLiteral("Aerts")),
            form(2, QStringLiteral("Bart"), QStringLiteral("Peeters")), form(3, QString(), QString())};
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        // reminders is an optional: absent from the reply it stays empty, and the switch shows
        // that as off.
        QVERIFY(!sheet.info()->reminders);
        QVERIFY(!t.visible<ToggleSwitch>(QStringLiteral("intakeReminders"))->value());
        QCOMPARE(
            t.visible<SectionTitle>(QStringLiteral("intakeListTitle"))->text(), QStringLiteral("FICHES À VALIDER (3)"));
        QVERIFY(!t.visible<QWidget>(QStringLiteral("intakeEmpty")));
        QVERIFY(!t.visible<ProgressSpinner>(QStringLiteral("intakeSpinner")));
        const QList<IntakeRequestCard*> cards = sheet.cards();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(
            cards.at(0)->findChild<QLabel*>(QStringLiteral("intakeRequestName"))->text(), QStringLiteral("Ann Aerts"));
        QCOMPARE(cards.at(2)->findChild<QLabel*>(QStringLiteral("intakeRequestName"))->text(),
            QStringLiteral("Client sans nom"));
        QCOMPARE(t.visible<LinkField>(QStringLiteral("intakeLink"))->link(), t.account.intakeUrl);

        // The fake account is changed directly, then read again through load(). The first info()
        // remains in place until the new reply lands, so the wait is for the emptied list and not
        // for info() to be set.
        t.account.intakeRequests.clear();
        t.account.reminders = true;
        sheet.load(IntakeSheet::read());
        QTRY_VERIFY(sheet.info()->requests.isEmpty());
        QCOMPARE(
            t.visible<SectionTitle>(QStringLiteral("intakeListTitle"))->text(), QStringLiteral("FICHES À VALIDER (0)"));
        QVERIFY(t.visible<QWidget>(QStringLiteral("intakeEmpty")));
        QVERIFY(sheet.cards().isEmpty());
        QVERIFY(t.visible<ToggleSwitch>(QStringLiteral("intakeReminders"))->value());
    }

    // The whole link is copied; after a renewal the new link shows and the button still reads "Copié". A cancelled
    // confirmation sends nothing.
    void copyThenRenew()
    {
        Intake t;
        // The 300 letters make the link too long for the field and force a shortened text. The
        // address is the fake server's own, which the preview accepts.
        t.account.intakeUrl = t.server().baseUrl() + QStringLiteral("/formulaire/") + QString(300, u'a');
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        // A copy, since the renewal below changes the account's link.
        const QString old = t.account.intakeUrl;
        auto* field = t.visible<LinkField>(QStringLiteral("intakeLink"));
        // 0x2026 is the ellipsis character: the displayed text is cut, and the height check shows
        // that the field did not grow to fit the link.
        QVERIFY(field->text().contains(QChar(0x2026)));
        QCOMPARE(field->height(), field->sizeHint().height());

        QTest::mouseClick(t.button(QStringLiteral("intakeCopy")), Qt::LeftButton);
        QCOMPARE(t.shell.workspace.clipboard, QStringList{old});
        QCOMPARE(t.button(QStringLiteral("intakeCopy"))->text(), QStringLiteral("Copié"));

        QTest::mouseClick(t.button(QStringLiteral("intakePreview")), Qt::LeftButton);
        QCOMPARE(t.shell.workspace.openedUrls, QList<QUrl>{QUrl(old)});

        QTest::mouseClick(t.button(QStringLiteral("intakeRenew")), Qt::LeftButton);
        // The click returns while the dialog is open, so the dialog does not block and can be read
        // and answered from here.
        QVERIFY(sheet.renewDialog());
        QCOMPARE(sheet.renewDialog()->text(), QStringLiteral("Créer un nouveau lien ?"));
        Intake::answer(sheet.renewDialog(), QMessageBox::RejectRole);
        QTest::qWait(50);
        QCOMPARE(t.count("POST", QStringLiteral("/api/app/intake/renew")), 0);

        QTest::mouseClick(t.button(QStringLiteral("intakeRenew")), Qt::LeftButton);
        Intake::answer(sheet.renewDialog(), QMessageBox::AcceptRole);
        // info() keeps the old link until the renewal's reply arrives, so a different url marks
        // the end of the call.
        QTRY_VERIFY(sheet.info()->url != old);
        QCOMPARE(sheet.info()->url, t.account.intakeUrl);
        QCOMPARE(t.count("POST", QStringLiteral("/api/app/intake/renew")), 1);
        // The field is looked up again, so the check does not depend on the sheet keeping the same
        // widget after a renewal.
        QTRY_COMPARE(t.visible<LinkField>(QStringLiteral("intakeLink"))->link(), t.account.intakeUrl);
        QCOMPARE(t.button(QStringLiteral("intakeCopy"))->text(), QStringLiteral("Copié"));
        QVERIFY(sheet.copied());
    }

    // "Aperçu" opens only what the server may send: https, or http to this machine.
    void previewOpensOnlyServerLinks()
    {
        Intake t;
        // The first read succeeds even with such a link; it is the preview that declines to open
        // it.
        t.account.intakeUrl = QStringLiteral("javascript:alert(1)");
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        QTest::mouseClick(t.button(QStringLiteral("intakePreview")), Qt::LeftButton);
        // Openings are recorded during the click, as copyThenRenew() also relies on, so no wait is
        // needed.
        QVERIFY(t.shell.workspace.openedUrls.isEmpty());
    }

    // A failed renewal keeps the old link and says why.
    void failedRenewal()
    {
        Intake t;
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        const QString old = sheet.info()->url;
        // Injected after the first read, so the sheet already has a link to keep.
        t.server().inject("POST", QStringLiteral("/api/app/intake/renew"),
            FakeServer::Fault::answer(FakeServer::Reply::error(503, QStringLiteral("Maintenance."))));
        QTest::mouseClick(t.button(QStringLiteral("intakeRenew")), Qt::LeftButton);
        Intake::answer(sheet.renewDialog(), QMessageBox::AcceptRole);
        QTRY_COMPARE(t.errorShown(), QStringLiteral("Maintenance."));
        QCOMPARE(t.visible<LinkField>(QStringLiteral("intakeLink"))->link(), old);
    }

    // The switch shows what the server answers, never the click itself.
    void reminders()
    {
        Intake t;
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        auto* toggle = t.visible<ToggleSwitch>(QStringLiteral("intakeReminders"));
        // The server is made to answer false to a request for true, so a switch that followed the
        // click would show on and fail the test.
        t.server().inject("POST", QStringLiteral("/api/app/intake/reminders"),
            FakeServer::Fault::answer(FakeServer::Reply::json({{QStringLiteral("reminders"), false}})));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->value());
        QTRY_COMPARE(t.count("POST", QStringLiteral("/api/app/intake/reminders")), 1);
        // The click asks for the opposite of the value shown: the switch is off, so "enabled" is
        // true.
        QCOMPARE(t.server().requests("POST", QStringLiteral("/api/app/intake/reminders")).constFirst().json(),
            QJsonObject({{QStringLiteral("enabled"), true}}));
        // A logged request does not mean that its reply has been handled; the wait lets the answer
        // reach the switch.
        QTest::qWait(50);
        QVERIFY(!toggle->value());
        QCOMPARE(t.errorShown(), QString());

        // A failure keeps the switch and says why; a later success keeps that message.
        t.server().inject("POST", QStringLiteral("/api/app/intake/reminders"),
            FakeServer::Fault::answer(FakeServer::Reply::error(500, QStringLiteral("Refusé."))));
        // The injected fault serves a single request. The click after this one gets the fake
        // server's own answer, which turns the switch on.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(t.errorShown(), QStringLiteral("Refusé."));
        QVERIFY(!toggle->value());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(toggle->value());
        QCOMPARE(sheet.info()->reminders, std::optional<bool>(true));
        QCOMPARE(t.errorShown(), QStringLiteral("Refusé."));
    }

    // The server's answer, the synchronisation and the head check come before the sheet closes and calls back with
    // a client already in the store; only then does busy end.
    void acceptOrder()
    {
        Intake t;
        t.withEngine();
        t.account.intakeRequests = {form(7, QStringLiteral("Ann"), QStringLiteral("Aerts"))};
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        // Drops the first read from the log, so that the accept call is at index 0.
        t.server().clearLog();
        // Both flags start at the value that fails the test, so they cannot pass unless the
        // callback has set them.
        bool visibleAtCallback = true;
        bool busyAtCallback = false;
        std::shared_ptr<Client> found;
        // Marks how much of the log existed at the callback; mid() cuts off whatever is sent
        // later, so it cannot upset the order.
        qsizetype requestsAtCallback = -1;
        t.onAccepted = [&](const QString& uuid) {
            visibleAtCallback = sheet.isVisible();
            busyAtCallback = sheet.busy();
            requestsAtCallback = t.server().requests().size();
            // Looking up the received uuid in the shell's store proves that the client had arrived
            // before the callback ran.
            for (const auto& client : t.shell.context->fetch<Client>()) {
                if (client->uuid() == uuid)
                    found = client;
            }
        };
        QTest::mouseClick(sheet.cards().constFirst()->acceptButton(), Qt::LeftButton);
        // busy() is set during the click, before the event loop can deliver a reply.
        QVERIFY(sheet.busy());
        QTRY_COMPARE(t.accepted.size(), 1);
        QVERIFY(!visibleAtCallback);
        QVERIFY(busyAtCallback);
        QVERIFY(found);
        QCOMPARE(found->lastName(), QStringLiteral("Aerts"));
        QVERIFY(!sheet.busy());

        QStringList order;
        for (const FakeServer::Request& request : t.server().requests().mid(0, requestsAtCallback))
            order.append(QString::fromLatin1(request.method) + u' ' + request.path);
        QCOMPARE(order.constFirst(), QStringLiteral("POST /api/app/intake/7/accept"));
        // indexOf() gives -1 when nothing matches, so a result above 0 proves both that the
        // synchronisation was requested and that it came after the accept call at 0.
        QVERIFY(order.indexOf(QStringLiteral("GET /api/app/sync")) > 0);
        QCOMPARE(order.constLast(), QStringLiteral("GET /api/app/sync/head"));
        QCOMPARE(t.engine->pendingRequests(), 0);
    }

    // Two quick presses make one call; meanwhile every decision of the list is disabled. Without an engine the
    // sheet closes and calls back right after the server's answer.
    void oneAcceptanceAtATime()
    {
        Intake t;
        t.account.intakeRequests = {form(1, QStringLiteral("Ann"), QStringLiteral("Aerts")),
            form(2, QStringLiteral("Bart"), QStringLiteral("Peeters"))};
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        t.server().clearLog();
        // Holding the reply keeps the sheet busy for as long as the checks need.
        t.server().inject("POST", QStringLiteral("/api/app/intake/1/accept"), FakeServer::Fault::hold());
        // A copy, usable whatever happens to the cards. accept() is then called directly, because
        // the first call disables the button and a second click would not reach accept() at all.
        const ClientRequest first = sheet.cards().constFirst()->request();
        sheet.accept(first);
        sheet.accept(first);
        QTRY_COMPARE(t.server().heldCount(), 1);
        for (IntakeRequestCard* card : sheet.cards()) {
            QVERIFY(!card->acceptButton()->isEnabled());
            QVERIFY(!card->refuseButton()->isEnabled());
        }
        QTest::qWait(50);
        QCOMPARE(t.count("POST", QStringLiteral("/api/app/intake/1/accept")), 1);
        t.server().releaseHeld();
        // When busy ends, the callback and the closing have both happened, so they are checked
        // without another wait.
        QTRY_VERIFY(!sheet.busy());
        QCOMPARE(t.accepted.size(), 1);
        QVERIFY(!sheet.isVisible());
        // The total covers every path: without an engine nothing is synchronised, and the closing
        // sheet does not read the list again.
        QCOMPARE(t.server().requests().size(), 1);
    }

    // A refused acceptance shows why, keeps the sheet and the form, and lets the user try again.
    void failedAcceptance()
    {
        Intake t;
        t.withEngine();
        t.account.intakeRequests = {form(1, QStringLiteral("Ann"), QStringLiteral("Aerts"))};
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        t.server().clearLog();
        // A reply that is valid JSON but lacks the expected content counts as a failure, like an
        // error status would: no callback and no synchronisation follow.
        t.server().inject("POST", QStringLiteral("/api/app/intake/1/accept"),
            FakeServer::Fault::answer(FakeServer::Reply::json({{QStringLiteral("other"), 1}})));
        QTest::mouseClick(sheet.cards().constFirst()->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE(t.errorShown(), QStringLiteral("Réponse inattendue du serveur."));
        QVERIFY(!sheet.busy());
        QVERIFY(sheet.isVisible());
        QVERIFY(t.accepted.isEmpty());
        QCOMPARE(sheet.cards().size(), 1);
        QVERIFY(sheet.cards().constFirst()->acceptButton()->isEnabled());
        QCOMPARE(t.count("GET", QStringLiteral("/api/app/sync")), 0);
        QCOMPARE(t.count("GET", QStringLiteral("/api/app/sync/head")), 0);
    }

    // A refusal whose reload fails says so and keeps the form listed; a cancelled refusal sends nothing.
    void refusal()
    {
        Intake t;
        // Form 4 has no name, so the confirmation has to use the fallback name as well.
        t.account.intakeRequests
            = {form(4, QString(), QString()), form(5, QStringLiteral("Bart"), QStringLiteral("Peeters"))};
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());

        QTest::mouseClick(sheet.cards().constFirst()->refuseButton(), Qt::LeftButton);
        QVERIFY(sheet.refusalDialog());
        QCOMPARE(sheet.refusalDialog()->text(), QStringLiteral("Refuser la fiche de Client sans nom ?"));
        // The default button cancels, so pressing Enter does not erase the form.
        QCOMPARE(sheet.refusalDialog()->defaultButton()->text(), QStringLiteral("Annuler"));
        QCOMPARE(sheet.refusalDialog()->informativeText(),
            QStringLiteral("La fiche est effacée sans être ajoutée à vos clients."));
        // toReject() holds the form between the question and the answer. Either answer clears it,
        // the destructive one before the server has replied.
        QCOMPARE(sheet.toReject()->id, 4);
        Intake::answer(sheet.refusalDialog(), QMessageBox::RejectRole);
        QVERIFY(!sheet.toReject());
        QTest::qWait(50);
        QCOMPARE(t.count("DELETE", QStringLiteral("/api/app/intake/4")), 0);

        // The reload is made to fail, not the DELETE. The server is therefore left with one form
        // while the sheet goes on showing two.
        t.server().inject("GET", QStringLiteral("/api/app/intake"),
            FakeServer::Fault::answer(FakeServer::Reply::error(500, QStringLiteral("Lecture impossible."))));
        QTest::mouseClick(sheet.cards().constFirst()->refuseButton(), Qt::LeftButton);
        Intake::answer(sheet.refusalDialog(), QMessageBox::DestructiveRole);
        QVERIFY(!sheet.toReject());
        QTRY_COMPARE(t.errorShown(), QStringLiteral("Lecture impossible."));
        QCOMPARE(t.count("DELETE", QStringLiteral("/api/app/intake/4")), 1);
        QCOMPARE(t.account.intakeRequests.size(), 1);
        QCOMPARE(sheet.cards().size(), 2);
        QCOMPARE(sheet.cards().constFirst()->request().id, 4);

        // The next refusal's reload succeeds: the list and the message follow the server.
        QTest::mouseClick(sheet.cards().constLast()->refuseButton(), Qt::LeftButton);
        // Form 4 is already gone on the server, so refusing 5 empties its list and one successful
        // reload removes both cards. It also clears the error, unlike the successful switch in
        // reminders().
        Intake::answer(sheet.refusalDialog(), QMessageBox::DestructiveRole);
        QTRY_VERIFY(sheet.cards().isEmpty());
        QCOMPARE(t.errorShown(), QString());
    }

    // What the first read brings after the sheet has closed is dropped; a renewal and an acceptance still end.
    void workAfterClosing()
    {
        Intake t;
        // Holding the read makes certain that the sheet closes before the reply comes.
        t.server().inject("GET", QStringLiteral("/api/app/intake"), FakeServer::Fault::hold());
        IntakeSheet& sheet = t.open();
        QTRY_COMPARE(t.server().heldCount(), 1);
        sheet.done(QDialog::Accepted);
        t.server().releaseHeld();
        QTest::qWait(100);
        QVERIFY(!sheet.info());

        Intake u;
        u.account.intakeRequests = {form(1, QStringLiteral("Ann"), QStringLiteral("Aerts"))};
        u.open();
        QTRY_VERIFY(u.sheet->info());
        // Ownership passes from the unique_ptr to Qt: with WA_DeleteOnClose the sheet deletes
        // itself, and a fixture that still owned it would delete it a second time. The QPointer
        // turns null at that moment, which the wait below relies on.
        QPointer<IntakeSheet> guarded = u.sheet.release();
        guarded->setAttribute(Qt::WA_DeleteOnClose);
        u.server().inject("POST", QStringLiteral("/api/app/intake/1/accept"), FakeServer::Fault::hold());
        u.server().inject("POST", QStringLiteral("/api/app/intake/renew"), FakeServer::Fault::hold());
        QTest::mouseClick(guarded->cards().constFirst()->acceptButton(), Qt::LeftButton);
        // Starts a renewal without its confirmation, next to the running acceptance. Being busy
        // does not hold it back: two requests end up held.
        guarded->load(IntakeSheet::renewal());
        QTRY_COMPARE(u.server().heldCount(), 2);
        // The fixture's button() cannot be used here, as it searches the sheet that was just
        // released.
        QTest::mouseClick(guarded->findChild<QPushButton*>(QStringLiteral("intakeDone")), Qt::LeftButton);
        QTRY_VERIFY(!guarded);
        // Read while the renewal is still held, so this is the link from before the change.
        const QString old = u.account.intakeUrl;
        u.server().releaseHeld();
        // The callback arrives although the sheet no longer exists, so the work behind an
        // acceptance must not depend on the widget's lifetime.
        QTRY_COMPARE(u.accepted.size(), 1);
        QVERIFY(u.account.intakeUrl != old);
    }

    // The clients screen opens the sheet from its button and its notice; an accepted form selects its client.
    void clientsScreenPresentsTheSheet()
    {
        Intake t;
        t.withEngine();
        t.account.intakeRequests = {form(9, QStringLiteral("Ann"), QStringLiteral("Aerts"))};
        // The view makes its own sheets, so the fixture's stays null and the helpers that search
        // it cannot be used here. The services include the engine made above, which an acceptance
        // needs to bring the client into the store.
        t.shell.view = std::make_unique<ContentView>(t.environment(), t.shell.context);
        t.shell.view->resize(1300, 850);
        t.shell.view->show();
        t.shell.view->setSection(AppSection::clients);
        auto* clients = qobject_cast<ClientsView*>(t.shell.view->detail());
        QVERIFY(clients);

        // The count is given by hand, so the notice can be clicked without waiting for a
        // synchronisation.
        clients->setPendingRequests(1);
        auto* notice = clients->findChild<QPushButton*>(QStringLiteral("intakeNotice"));
        QTest::mouseClick(notice, Qt::LeftButton);
        // This sheet is found under the clients screen and is deleted after closing. Waiting for
        // the pointer to turn null also ensures that the next findChild() returns the new sheet
        // and not this one.
        QPointer<IntakeSheet> sheet = clients->findChild<IntakeSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->info());
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("intakeDone")), Qt::LeftButton);
        QTRY_VERIFY(!sheet);

        QTest::mouseClick(clients->findChild<IconButton*>(QStringLiteral("intakeButton")), Qt::LeftButton);
        sheet = clients->findChild<IntakeSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->info());
        QTest::mouseClick(sheet->cards().constFirst()->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(t.shell.view->selectedClient());
        QCOMPARE(t.shell.view->selectedClient()->lastName(), QStringLiteral("Aerts"));
        QTRY_VERIFY(!sheet);
    }

    // A full form with its appointment and notes, left for review.
    void screenshot()
    {
        Intake t;
        QJsonObject full = form(1, QStringLiteral("Hélène"), QStringLiteral("Dubois"));
        // insert() replaces the short client and vehicle objects made by form(), while "id" and
        // "createdAt" are kept; the appointment is a new key.
        full.insert(QStringLiteral("client"),
            QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Hélène")},
                {QStringLiteral("lastName"), QStringLiteral("Dubois")},
                {QStringLiteral("company"), QStringLiteral("Transports Dubois")},
                {QStringLiteral("vatNumber"), QStringLiteral("BE0123456749")},
                {QStringLiteral("phone"), QStringLiteral("0470 12 34 56")},
                {QStringLiteral("email"), QStringLiteral("helene@dubois.be")},
                {QStringLiteral("street"), QStringLiteral("Rue Haute 5")},
                {QStringLiteral("postalCode"), QStringLiteral("4000")},
                {QStringLiteral("city"), QStringLiteral("Liège")},
                {QStringLiteral("country"), QStringLiteral("Belgique")},
                {QStringLiteral("notes"), QStringLiteral("<b>Appeler</b> après 17 h.")}});
        full.insert(QStringLiteral("vehicle"),
            QJsonObject{{QStringLiteral("brand"), QStringLiteral("Audi")},
                {QStringLiteral("model"), QStringLiteral("A4")}, {QStringLiteral("engine"), QStringLiteral("2.0 TDI")},
                {QStringLiteral("year"), QStringLiteral("2019")},
                {QStringLiteral("plate"), QStringLiteral("1-ABC-234")},
                {QStringLiteral("mileage"), QStringLiteral("123456")},
                {QStringLiteral("vin"), QStringLiteral("WAUZZZ8K9DA000001")}});
        full.insert(QStringLiteral("appointment"),
            QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-03-20 14:30")},
                {QStringLiteral("service"), QStringLiteral("Stage 1")},
                {QStringLiteral("message"), QStringLiteral("Le matin si possible.")}});
        t.account.intakeRequests = {full};
        IntakeSheet& sheet = t.open();
        QTRY_VERIFY(sheet.info());
        QTest::qWait(50);
        const QString path = QDir(TestPaths::outputDir(QStringLiteral("links"))).filePath(QStringLiteral("intake.png"));
        // The picture is written but not compared with a reference; the checks after it cover the
        // parts that matter.
        QVERIFY(sheet.grab().save(path));
        auto* notes = sheet.cards().constFirst()->findChild<QWidget*>(QStringLiteral("intakeNotes"));
        // The notes contain tags. Plain text shows them as typed, whereas a label left to detect
        // rich text would render the word in bold.
        QCOMPARE(notes->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        QVERIFY(sheet.cards().constFirst()->findChild<QWidget*>(QStringLiteral("intakeAppointment")));
        QVERIFY(sheet.cards().constFirst()->findChild<QWidget*>(QStringLiteral("intakeVehicleColumn")));
    }

    // The sheet is painted on the mood's page tone, and follows a change of mood.
    void followsTheMood()
    {
        Intake t;
        t.shell.h.auth.startLocal();
        IntakeSheet& sheet = t.open();
        // The sample is taken close to the bottom left corner, where the bare page tone shows.
        QCOMPARE(sheet.grab().toImage().pixelColor(2, sheet.height() - 3), Theme::background());
        // The mood changes while the sheet is open, and the second picture must have the new tone
        // without the sheet being made again.
        Theme::source().setMood(QStringLiteral("bordeaux"));
        QCOMPARE(sheet.grab().toImage().pixelColor(2, sheet.height() - 3),
            Theme::tones(QStringLiteral("bordeaux")).background);
        // The mood belongs to the process-wide source, so it is put back for whatever runs next.
        Theme::source().setMood(QStringLiteral("noir"));
    }
};

QTEST_MAIN(tst_IntakeSheet)
#include "tst_IntakeSheet.moc"

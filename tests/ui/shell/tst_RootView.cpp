#include "../auth/AuthHarness.h"
#include "Await.h"
#include "TestPaths.h"

#include "kit/AppLogo.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/ModelContext.h"
#include "shell/AccountScope.h"
#include "shell/RootView.h"

#include <QDir>
#include <QPushButton>

using Phase = AuthStore::Phase;

namespace {

// The root view over a session store that has not restored anything yet.
struct Root {
    AuthHarness h;
    std::unique_ptr<RootView> view;

    void show()
    {
        view = std::make_unique<RootView>(h.environment());
        view->resize(1400, 880);
        view->show();
    }
    AccountScope* scope() const { return qobject_cast<AccountScope*>(view->content()); }
    // The folder of the library the scope on screen opened; empty while none is open.
    QString openedFolder() const
    {
        const AccountScope* shown = scope();
        return shown && shown->context() ? shown->context()->folder() : QString();
    }
    QString folderOf(const LibraryID& id) const { return FileStore::libraryFolder(h.root, id); }

    // Signs in through the sign-in card, as a person does.
    void signInThroughTheCard(const QString& email)
    {
        auto* auth = qobject_cast<AuthView*>(view->content());
        QVERIFY(auth);
        type(inCard<QLineEdit>(*auth, QStringLiteral("email")), email);
        type(inCard<QLineEdit>(*auth, QStringLiteral("password")), QStringLiteral("secret123"));
        QTest::keyClick(inCard<QLineEdit>(*auth, QStringLiteral("password")), Qt::Key_Return);
        QTRY_VERIFY(scope());
    }
};

} // namespace

class TestRootView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Shown, the root view restores the session once; the waiting screen stays until the server has answered.
    void restoresTheSessionWhenShown_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("identity");
        QTest::newRow("nothing kept") << "none" << Phase::signedOut << "signIn";
        QTest::newRow("local mode") << "local" << Phase::local << "local";
        QTest::newRow("session") << "session" << Phase::signedIn << "account";
        QTest::newRow("refused session") << "refused" << Phase::signedOut << "signIn";
    }
    void restoresTheSessionWhenShown()
    {
        QFETCH(QString, kept);
        QFETCH(Phase, phase);
        QFETCH(QString, identity);
        Root r;
        FakeServer::Account& account = r.h.addAccount();
        if (kept == u"local")
            r.h.f.settings.setValue(AuthStore::modeKey, QStringLiteral("local"));
        if (kept == u"session" || kept == u"refused")
            r.h.keepSession(account);
        if (kept == u"refused")
            r.h.f.server.revokeToken(r.h.f.secrets.values().value(Keychain::tokenAccount));

        r.view = std::make_unique<RootView>(r.h.environment());
        QCOMPARE(r.view->identity(), QStringLiteral("restoring"));
        QCOMPARE(r.view->content()->objectName(), QStringLiteral("waitingScreen"));
        QCOMPARE(r.view->locale(), QLocale(QLocale::French, QLocale::Belgium));
        QCOMPARE(r.view->content()->locale(), QLocale(QLocale::French, QLocale::Belgium));
        QCOMPARE(r.h.requestCount("GET", "/api/app/me"), 0);

        r.view->show();
        if (kept == u"session" || kept == u"refused") {
            // The profile request is under way: the phase and the screen wait for its answer.
            QCOMPARE(r.h.auth.phase(), Phase::restoring);
            QCOMPARE(r.view->content()->objectName(), QStringLiteral("waitingScreen"));
        }
        QTRY_COMPARE(r.h.auth.phase(), phase);
        if (identity == u"account")
            identity = QStringLiteral("account:%1").arg(account.id);
        QCOMPARE(r.view->identity(), identity);
        if (phase == Phase::signedOut) {
            QVERIFY(qobject_cast<AuthView*>(r.view->content()));
        } else {
            QVERIFY(r.scope());
            QTRY_VERIFY(r.scope()->isOpened());
            QCOMPARE(r.openedFolder(),
                r.folderOf(phase == Phase::local ? LibraryID::local() : LibraryID::account(account.id)));
        }
        // Coming on screen again while the phase stays starts no second restore, nor does a change of phase.
        QCOMPARE(r.h.requestCount("GET", "/api/app/me"), kept == u"session" || kept == u"refused" ? 1 : 0);
    }

    // A scope stays while its account stays; another account or the local mode builds a fresh one.
    void aScopeFollowsItsIdentity()
    {
        Root r;
        FakeServer::Account& first = r.h.addAccount(QStringLiteral("premier@example.be"));
        FakeServer::Account& second = r.h.addAccount(QStringLiteral("second@example.be"));
        r.show();
        QTRY_VERIFY(qobject_cast<AuthView*>(r.view->content()));

        r.signInThroughTheCard(QStringLiteral("premier@example.be"));
        QPointer<AccountScope> firstScope = r.scope();
        QCOMPARE(firstScope->user()->id, first.id);
        QTRY_COMPARE(r.openedFolder(), r.folderOf(LibraryID::account(first.id)));

        // A refreshed profile of the same account keeps the scope.
        first.company = QStringLiteral("Garage Premier");
        r.h.f.server.clearLog();
        Await::done(r.h.auth.restore());
        QCOMPARE(r.h.auth.user()->company, QStringLiteral("Garage Premier"));
        QCOMPARE(r.scope(), firstScope.data());

        // Signing out shows the sign-in screen; the next account gets a scope of its own.
        Await::done(r.h.auth.signOut());
        QVERIFY(qobject_cast<AuthView*>(r.view->content()));
        QTRY_VERIFY(!firstScope);
        r.signInThroughTheCard(QStringLiteral("second@example.be"));
        QCOMPARE(r.scope()->user()->id, second.id);
        QTRY_COMPARE(r.openedFolder(), r.folderOf(LibraryID::account(second.id)));
    }

    void theLocalModeOpensTheLocalLibrary()
    {
        Root r;
        r.show();
        QTRY_VERIFY(qobject_cast<AuthView*>(r.view->content()));
        auto* offer = r.view->content()->findChild<QPushButton*>(QStringLiteral("localModeButton"));
        QTest::mouseClick(offer, Qt::LeftButton);
        QCOMPARE(r.view->identity(), QStringLiteral("local"));
        QVERIFY(r.scope());
        QVERIFY(!r.scope()->user());
        QTRY_VERIFY(r.scope()->isOpened());
        QCOMPARE(r.openedFolder(), r.folderOf(LibraryID::local()));
        QVERIFY(r.scope()->findChild<QWidget*>(QStringLiteral("mainFrame"))->isVisible());
        QVERIFY(r.h.f.server.requests().isEmpty());
        r.view->grab().save(QDir(TestPaths::outputDir(QStringLiteral("auth"))).filePath("11-local-scope.png"));
    }

    // The waiting screen lies on the mood's page colour, which follows the branding at once; the logo keeps its
    // proportions at 220 points wide whatever the window's size.
    void theWaitingScreenFollowsTheMood()
    {
        Root r;
        r.view = std::make_unique<RootView>(r.h.environment());
        r.view->resize(1100, 700);
        auto* logo = r.view->content()->findChild<AppLogo*>(QStringLiteral("logo"));
        QCOMPARE(logo->width(), 220);
        const double ratio = double(logo->height()) / logo->width();
        QVERIFY(ratio > 0.08 && ratio < 0.3);
        r.view->resize(1800, 1200);
        QCOMPARE(logo->size().width(), 220);
        QCOMPARE(double(logo->height()) / logo->width(), ratio);

        const auto corner = [&r] { return r.view->grab().toImage().pixelColor(3, 3); };
        QCOMPARE(corner(), Theme::tones(QStringLiteral("noir")).background);
        Theme::source().setMood(QStringLiteral("bordeaux"));
        QCOMPARE(corner(), Theme::tones(QStringLiteral("bordeaux")).background);
        r.view->grab().save(QDir(TestPaths::outputDir(QStringLiteral("auth"))).filePath("0-waiting.png"));
        Theme::source().setMood(QStringLiteral("noir"));
    }
};

QTEST_MAIN(TestRootView)
#include "tst_RootView.moc"

/*
 * Runs the assembled application against a fake account server, keyring and desktop, and checks
 * its window, menus and commands. Each test builds its own App, which empties the stored settings,
 * points them at the fake server and hands the replacements to AppAssembly. A test then brings the
 * session to the phase it needs with restore, startLocal or signIn, and triggers menu actions
 * directly. Results are read from the root view's content, from dialogs found as children of the
 * window, from what the fakes recorded and from the server's request counts. Views and dialogs may
 * appear later than the call that causes them, so the tests wait for them.
 */
#include "../auth/AuthHarness.h"
#include "Await.h"
#include "FakeWorkspace.h"

#include "kit/Theme.h"
#include "platform/AppNotifications.h"
#include "platform/Settings.h"
#include "shell/AccountScope.h"
#include "shell/AppAssembly.h"
#include "shell/AppIcon.h"
#include "shell/MenuCommands.h"
#include "shell/MervalonApp.h"
#include "shell/RootView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>

using Phase = AuthStore::Phase;

namespace {

// The program as main assembles it, with the account server, the network, the keyring and the desktop replaced by
// the test's own: the settings are the user's settings of this test's home, emptied first.
struct App {
    AuthHarness h;
    FakeWorkspace workspace;
    // Declared last, so it is destroyed before the harness and the workspace whose addresses it
    // was given.
    std::unique_ptr<AppAssembly> assembly;

    App()
    {
        // Clearing comes first, so that nothing an earlier test stored, such as a signed-in user,
        // carries over, and so that the server address written next is kept. Both happen before
        // the assembly is built.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mervalon"), QStringLiteral("Mervalon"))
            .clear();
        Settings().setValue(APIClient::serverKey, h.f.server.baseUrl());
        AppAssembly::Edges edges;
        edges.applicationFolder = h.root;
        edges.network = &h.f.network;
        edges.secrets = &h.f.secrets;
        edges.workspace = &workspace;
        // Records the address instead of opening a browser. The lambda keeps this, so an App has
        // to stay where it was constructed.
        edges.openUrl = [this](const QUrl& url) { h.opened.append(url); };
        // The same path that serveNewerBuild answers; the two must change together.
        edges.updateManifest = QUrl(h.f.server.baseUrl() + QStringLiteral("/downloads/mac-version.json"));
        assembly = std::make_unique<AppAssembly>(*qobject_cast<QApplication*>(qApp), edges);
    }

    MervalonApp& app() const { return assembly->app(); }
    AuthStore& auth() const { return assembly->auth(); }
    Settings& settings() const { return assembly->settings(); }
    MenuCommands& menu() const { return *app().menu(); }

    // Makes the update check find build 2, version 1.1.0. Call it before triggering the check. The
    // path is a regular expression, hence the escaped dot, and the page is captured by value
    // because the handler runs after this function has returned.
    void serveNewerBuild(const QUrl& page)
    {
        h.f.server.route(
            "GET", QStringLiteral("/downloads/mac-version\\.json"),
            [page](const FakeServer::Request&, const QRegularExpressionMatch&, FakeServer::Account*) {
                return FakeServer::Reply::json(
                    {{"build", 2}, {"version", QStringLiteral("1.1.0")}, {"url", page.toString()}});
            },
            false);
    }

    // Logs in through the store and not through the form. The account has to exist first, with
    // these credentials, and the wait for the result means that the phase is already signedIn when
    // this returns.
    void signIn()
    {
        h.addAccount();
        const auto result
            = Await::result(auth().login(QStringLiteral("atelier@example.be"), QStringLiteral("secret123")));
        QVERIFY(result);
    }
};

// The titles of a menu's items, separators as "—".
QStringList titles(QMenu* menu)
{
    QStringList all;
    for (QAction* action : menu->actions())
        all.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return all;
}

} // namespace

class TestMervalonApp : public QObject {
    Q_OBJECT

private slots:
    // One dark window whose content is 1400 × 880 at first and never less than 1000 × 520, which a laptop of
    // 1024 × 600 holds.
    void theWindow()
    {
        App a;
        a.app().show();
        QVERIFY(QTest::qWaitForWindowExposed(a.app().window()));
        QCOMPARE(a.app().rootView()->size(), QSize(1400, 880));
        QCOMPARE(a.app().rootView()->minimumSize(), QSize(1000, 520));
        a.app().window()->resize(400, 300);
        // The window was asked for 400 × 300, below the minimum, and has to grow back. The root
        // view is measured, not the window, since the window also has to hold the menu bar.
        QTRY_VERIFY(a.app().rootView()->width() >= 1000 && a.app().rootView()->height() >= 520);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Theme::background());
        // With the settings just emptied there is no session to restore, so the login view is what
        // appears.
        QTRY_VERIFY(qobject_cast<AuthView*>(a.app().rootView()->content()));
    }

    // The window names the installed menu entry, whose icon and name the desktop then shows for it, and carries the
    // application's icon itself for a desktop that reads the window's own.
    void theMenuEntryAndIcon()
    {
        App a;
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("be.mervalon.Mervalon"));
        const QImage shown = a.app().window()->windowIcon().pixmap(QSize(48, 48)).toImage();
        // Images of different formats do not compare equal, and the trip through a pixmap may
        // change the format, so it is converted first.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), AppIcon::image(48));
    }

    void theMenus()
    {
        App a;
        QList<QMenu*> menus;
        for (QAction* action : a.app().window()->menuBar()->actions())
            menus.append(action->menu());
        QCOMPARE(menus.size(), 3);
        // Separators are part of the comparison, so the grouping of the items is fixed as well as
        // their order and wording.
        QCOMPARE(titles(menus.at(0)),
            (QStringList{"Personnaliser l'app…", "—", "Rechercher les mises à jour…", "Se déconnecter de l'espace pro",
                "—", "Quitter Mervalon"}));
        QCOMPARE(titles(menus.at(1)),
            (QStringList{"Nouveau client", "—", "Sauvegarde complète…",
                "Afficher la bibliothèque dans le gestionnaire de fichiers", "—", "Rechercher…"}));
        QCOMPARE(titles(menus.at(2)), QStringList{"Créer un client d'exemple"});
    }

    void shortcutsUseCtrl_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("new client") << "Nouveau client" << QKeySequence(QStringLiteral("Ctrl+N"));
        QTest::newRow("backup") << "Sauvegarde complète…" << QKeySequence(QStringLiteral("Ctrl+Shift+S"));
        QTest::newRow("search") << "Rechercher…" << QKeySequence(QStringLiteral("Ctrl+K"));
        QTest::newRow("customise") << "Personnaliser l'app…" << QKeySequence(QStringLiteral("Ctrl+,"));
        // An empty sequence is an expectation too: these commands must have no shortcut, so giving
        // them one fails the row.
        QTest::newRow("library") << MenuCommands::revealLibraryTitle() << QKeySequence();
        QTest::newRow("updates") << "Rechercher les mises à jour…" << QKeySequence();
        QTest::newRow("sign-out") << "Se déconnecter de l'espace pro" << QKeySequence();
        QTest::newRow("sample") << "Créer un client d'exemple" << QKeySequence();
    }
    void shortcutsUseCtrl()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        App a;
        QAction* found = nullptr;
        // Menu actions are descendants of the window and are found by their visible title, so a
        // renamed command fails at the check for found and not at the shortcut.
        for (QAction* action : a.app().window()->findChildren<QAction*>()) {
            if (action->text() == title)
                found = action;
        }
        QVERIFY(found);
        QCOMPARE(found->shortcut(), shortcut);
    }

    // Search, customisation and sign-out follow the phase; the other commands are always there.
    void commandsFollowThePhase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("signOut");
        // The phase of a newly built App; the test has no branch for it and does nothing before
        // comparing.
        QTest::newRow("restoring") << Phase::restoring << false << false;
        QTest::newRow("signed out") << Phase::signedOut << false << false;
        QTest::newRow("signed in") << Phase::signedIn << true << true;
        QTest::newRow("local") << Phase::local << true << false;
    }
    void commandsFollowThePhase()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, search);
        QFETCH(bool, signOut);
        App a;
        if (phase == Phase::signedOut)
            Await::done(a.auth().restore());
        else if (phase == Phase::signedIn)
            a.signIn();
        else if (phase == Phase::local)
            a.auth().startLocal();
        QCOMPARE(a.auth().phase(), phase);
        const MenuCommands& menu = a.menu();
        QCOMPARE(menu.search()->isEnabled(), search);
        // Customisation has no column of its own, as it is enabled in exactly the phases where
        // search is.
        QCOMPARE(menu.customize()->isEnabled(), search);
        QCOMPARE(menu.signOut()->isEnabled(), signOut);
        for (QAction* always :
            {menu.newClient(), menu.backup(), menu.revealLibrary(), menu.checkForUpdates(), menu.sampleData()})
            QVERIFY2(always->isEnabled(), qPrintable(always->text()));
    }

    // Four commands only post their notification, without payload.
    void commandsPostTheirNotification()
    {
        App a;
        // Search and customisation are disabled while nobody is signed in or in local mode, and a
        // disabled action ignores trigger(). The spy is created afterwards, so notifications from
        // entering the mode are not counted.
        a.auth().startLocal();
        QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);
        a.menu().newClient()->trigger();
        a.menu().search()->trigger();
        a.menu().customize()->trigger();
        a.menu().sampleData()->trigger();
        QCOMPARE(posted.size(), 4);
        // The first index is the posting in order of triggering, the second its argument; argument
        // 0 is the notification's name.
        QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("mervNewClient"));
        QCOMPARE(posted.at(1).at(0).toString(), QStringLiteral("mervSearch"));
        QCOMPARE(posted.at(2).at(0).toString(), QStringLiteral("mervCustomize"));
        QCOMPARE(posted.at(3).at(0).toString(), QStringLiteral("mervSampleData"));
    }

    void theLibraryIsShownInTheFileManager()
    {
        App a;
        a.menu().revealLibrary()->trigger();
        // Before any session is open there is no single library to show, so the command reveals
        // the folder that holds them.
        QCOMPARE(a.workspace.revealed, QStringList{a.h.root});

        a.auth().startLocal();
        a.app().show();
        QTRY_VERIFY(qobject_cast<AccountScope*>(a.app().rootView()->content()));
        a.menu().revealLibrary()->trigger();
        // The workspace keeps adding to its list, so the first reveal is still there in front of
        // the local library's folder.
        QCOMPARE(a.workspace.revealed, (QStringList{a.h.root, FileStore::libraryFolder(a.h.root, LibraryID::local())}));
    }

    // The full backup copies the library into a folder the user picks and shows the copy; a failure is told in an
    // alert; a cancelled panel does nothing.
    void theFullBackup_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("alert"); // empty: none
        QTest::newRow("another folder") << "Sauvegardes"
                                        << "";
        // "Mervalon" only marks this case; the test replaces it with the path of the open library.
        QTest::newRow("inside the library")
            << "Mervalon"
            << "La sauvegarde ne peut pas être enregistrée dans le dossier de la bibliothèque.";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void theFullBackup()
    {
        QFETCH(QString, target);
        QFETCH(QString, alert);
        App a;
        a.auth().startLocal();
        a.app().show();
        QTRY_VERIFY(qobject_cast<AccountScope*>(a.app().rootView()->content()));
        const QString library = FileStore::libraryFolder(a.h.root, LibraryID::local());
        QTRY_VERIFY(qobject_cast<AccountScope*>(a.app().rootView()->content())->isOpened());
        QVERIFY(QDir().mkpath(a.h.f.dir.filePath(QStringLiteral("Sauvegardes"))));
        // A file of known name in the library, looked for in the copy to show that the contents
        // were copied and not just a folder created.
        QFile note(QDir(library).filePath(QStringLiteral("note.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("bibliothèque");
        note.close();

        a.menu().backup()->trigger();
        QFileDialog* panel = nullptr;
        // The assignment inside the check is intended: it retries until the dialog exists and
        // keeps the pointer.
        QTRY_VERIFY((panel = a.app().window()->findChild<QFileDialog*>()));
        if (target.isEmpty()) {
            panel->reject();
        } else {
            panel->setDirectory(target == u"Mervalon" ? library : a.h.f.dir.filePath(target));
            // QFileDialog::accept is protected, so it is called by name through the meta-object
            // system.
            QMetaObject::invokeMethod(panel, "accept");
        }
        // The dialog may be deleted or merely hidden. The search comes first, so that panel is not
        // touched once no dialog is left.
        QTRY_VERIFY(!a.app().window()->findChild<QFileDialog*>() || !panel->isVisible());

        const QDir saved(a.h.f.dir.filePath(QStringLiteral("Sauvegardes")));
        // The target folder was created empty, so a sub-folder in it can only come from the
        // backup: one is expected after success, none after a refusal or a cancel.
        const QStringList copies = saved.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (target == u"Sauvegardes") {
            QCOMPARE(copies.size(), 1);
            // Only the start of the name is fixed; the rest is left open, and the revealed path is
            // compared with the name actually found.
            QVERIFY(copies.first().startsWith(QStringLiteral("MERVALON Sauvegarde ")));
            QVERIFY(QFile::exists(saved.filePath(copies.first() + QStringLiteral("/note.txt"))));
            QCOMPARE(a.workspace.revealed, QStringList{saved.filePath(copies.first())});
        } else {
            QVERIFY(copies.isEmpty());
            QVERIFY(a.workspace.revealed.isEmpty());
        }
        QMessageBox* shown = nullptr;
        if (alert.isEmpty()) {
            QVERIFY(!a.app().window()->findChild<QMessageBox*>());
        } else {
            QTRY_VERIFY((shown = a.app().window()->findChild<QMessageBox*>()));
            QCOMPARE(shown->windowTitle(), QStringLiteral("Opération impossible"));
            QCOMPARE(shown->text(), alert);
        }
    }

    // The user's check for updates offers the download page of a newer build and opens it only when accepted.
    void checkingForUpdates_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("accepted") << "Ouvrir" << true;
        QTest::newRow("declined") << "Plus tard" << false;
    }
    void checkingForUpdates()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        App a;
        const QUrl page(QStringLiteral("https://telechargement.example.be/mervalon"));
        a.serveNewerBuild(page);
        a.app().show();
        a.menu().checkForUpdates()->trigger();
        QMessageBox* offer = nullptr;
        QTRY_VERIFY((offer = a.app().window()->findChild<QMessageBox*>()));
        QCOMPARE(offer->text(), QStringLiteral("MERVALON 1.1.0 est disponible."));
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : offer->buttons()) {
            if (button->text() == answer)
                chosen = button;
        }
        QVERIFY(chosen);
        chosen->click();
        QTRY_VERIFY(!a.app().window()->findChild<QMessageBox*>());
        // Compares the whole list: accepting opens the page exactly once, declining opens nothing.
        QCOMPARE(a.h.opened, opens ? QList<QUrl>{page} : QList<QUrl>{});
    }

    // Closing the application while the offer is open answers it "no", so the waiting check ends.
    void quittingWhileTheOfferIsOpen()
    {
        // Lives outside the block, so it can be examined after the App is gone; the QPointer turns
        // null when the box is deleted, where a plain pointer would dangle.
        QPointer<QMessageBox> offer;
        {
            App a;
            a.serveNewerBuild(QUrl(QStringLiteral("https://telechargement.example.be")));
            a.app().show();
            a.menu().checkForUpdates()->trigger();
            QTRY_VERIFY((offer = a.app().window()->findChild<QMessageBox*>()));
        }
        QVERIFY(!offer);
    }

    // Signing out tells the server when a token is kept, and ends the session whatever the server says.
    void signingOut_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("toldServer");
        QTest::newRow("token kept") << "token" << true;
        // The server counts the request even though its answer is dropped, so this row still
        // expects to have told it.
        QTest::newRow("server unreachable") << "unreachable" << true;
        QTest::newRow("no token") << "none" << false;
    }
    void signingOut()
    {
        QFETCH(QString, situation);
        QFETCH(bool, toldServer);
        App a;
        a.app().show();
        a.signIn();
        QTRY_VERIFY(qobject_cast<AccountScope*>(a.app().rootView()->content()));
        if (situation == u"unreachable")
            a.h.f.server.inject("POST", "/api/app/logout", FakeServer::Fault::drop(), -1);
        // Removes only the token, after the login: the session is still open in memory, but
        // sign-out has nothing left to present to the server and must not call it.
        if (situation == u"none")
            Await::done(a.h.f.secrets.remove(Keychain::tokenAccount));
        a.menu().signOut()->trigger();
        QTRY_COMPARE(a.auth().phase(), Phase::signedOut);
        // Read as soon as the phase has changed, so the request has to go out before the session
        // is reported as ended.
        QCOMPARE(a.h.requestCount("POST", "/api/app/logout") > 0, toldServer);
        // From here on the outcome is the same for the three situations: token and stored user are
        // gone, the command is disabled and the login view is back.
        QVERIFY(!a.h.f.secrets.values().contains(Keychain::tokenAccount));
        QVERIFY(!a.settings().contains(AuthStore::userKey));
        QVERIFY(!a.menu().signOut()->isEnabled());
        QTRY_VERIFY(qobject_cast<AuthView*>(a.app().rootView()->content()));
    }
};

QTEST_MAIN(TestMervalonApp)
#include "tst_MervalonApp.moc"

/*
 * Checks the footer of the main window's sidebar, first the texts it builds from plain values,
 * then its labels, buttons and account menu in a running view. The view tests each build their own
 * ShellHarness, so no library, session or recorded request passes from one to the next. They
 * change the store, the session or the fake server, or click a button, then read the result from
 * the labels or from what the harness recorded. Changes that arrive through the event loop are
 * awaited with QTRY macros before the plain comparisons that depend on them.
 */
#include "Await.h"
#include "ShellHarness.h"
#include "TestPaths.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/Client.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/ByteCount.h"
#include "shell/SidebarFooter.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

QString label(const QWidget& widget, const QString& name)
{
    // A missing label gives a text of its own, so the comparison fails with a readable message
    // instead of a null pointer ending the run.
    const auto* found = widget.findChild<QLabel*>(name);
    return found ? found->text() : QStringLiteral("<none>");
}

QStringList titles(const QMenu* menu)
{
    QStringList all;
    // Separators stay in the list as a dash, so that comparing titles also checks where the menu
    // is divided.
    for (QAction* action : menu->actions())
        all.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return all;
}

// Makes the record alone and writes nothing at its path: a size shown for such a file comes from
// the number given here.
std::shared_ptr<TuneFile> storedFile(FileKind kind, qint64 size)
{
    return std::make_shared<TuneFile>(kind, QStringLiteral("f.bin"), QStringLiteral("X/f.bin"), size, QString());
}

} // namespace

class TestSidebarFooter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase stops the whole class, so no test measures or draws with
        // fallback fonts.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void fileCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // French keeps the singular for zero, so the plural starts at two. The last row fixes that
        // thousands are not grouped.
        QTest::newRow("none") << 0 << "0 fichier";
        QTest::newRow("one") << 1 << "1 fichier";
        QTest::newRow("two") << 2 << "2 fichiers";
        QTest::newRow("many") << 1234 << "1234 fichiers";
    }
    void fileCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SidebarFooter::fileCountText(count), text);
    }

    void byteCount_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0\u00A0octet";
        QTest::newRow("bytes") << qint64(532) << "532\u00A0octets";
        // Units go by 1000, not 1024. The number and its unit are joined by a no-break space, so a
        // narrow sidebar cannot split them.
        QTest::newRow("decimal kilo") << qint64(1000) << "1\u00A0ko";
        QTest::newRow("kilo") << qint64(12'345) << "12\u00A0ko";
        // 999,600 bytes are 999.6 ko, which would round to 1000 ko; the text moves up a unit
        // instead and reads 0.9996 Mo with one decimal, 1,0.
        QTest::newRow("rounds up to the next unit") << qint64(999'600) << "1,0\u00A0Mo";
        QTest::newRow("mega") << qint64(1'234'567) << "1,2\u00A0Mo";
        // The decimals grow with the unit: none for ko, one for Mo, two for Go, so 3.456 becomes
        // 3,46.
        QTest::newRow("giga") << qint64(3'456'000'000) << "3,46\u00A0Go";
    }
    void byteCount()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteCount::fileSize(bytes), text);
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("shortVersion"); // "-": absent
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "1.4"
                              << "27"
                              << "1.4 bêta (27)";
        QTest::newRow("no build") << "1.4"
                                  << "-"
                                  << "1.4 bêta (?)";
        QTest::newRow("empty build") << "1.4"
                                     << ""
                                     << "1.4 bêta (?)";
        QTest::newRow("no version") << "-"
                                    << "27"
                                    << "? bêta (27)";
    }
    void versionLine()
    {
        QFETCH(QString, shortVersion);
        QFETCH(QString, build);
        QFETCH(QString, text);
        // Only the dash becomes an absent value. The empty build goes in as a present but empty
        // string, and its row expects the same question mark as an absent one.
        const auto given
            = [](const QString& value) { return value == u"-" ? std::nullopt : std::optional<QString>(value); };
        QCOMPARE(SidebarFooter::appVersion(given(shortVersion), given(build)), text);
    }

    // The stored-files figure counts every stored file of jobs and vehicles, photos included, and follows the
    // store; the version line shows this build.
    void theStoredFilesFigure()
    {
        ShellHarness s;
        ContentView& view = s.show();
        QCOMPARE(label(*view.footer(), QStringLiteral("fileCount")), QStringLiteral("0 fichier"));
        QCOMPARE(label(*view.footer(), QStringLiteral("fileSize")), QStringLiteral("0\u00A0octet"));
        QCOMPARE(label(*view.footer(), QStringLiteral("versionLine")),
            QStringLiteral("Version ") + QStringLiteral(MERVALON_VERSION) + QStringLiteral(" bêta (1)"));

        auto vehicle = std::make_shared<Vehicle>();
        // A photo of 600 bytes and an original of 1,000,000 make 1,000,600 bytes, shown as 1,0 Mo.
        // The count of two is what proves the photo is included, since its bytes vanish in the
        // rounding.
        vehicle->appendFile(storedFile(FileKind::photo, 600));
        vehicle->appendFile(storedFile(FileKind::original, 1'000'000));
        s.context->insert(vehicle);
        // No save is called after the insert or the removal, so the footer has to follow the
        // context itself. Only the count is awaited: the size is read right after it and must have
        // changed by then.
        QTRY_COMPARE(label(*view.footer(), QStringLiteral("fileCount")), QStringLiteral("2 fichiers"));
        QCOMPARE(label(*view.footer(), QStringLiteral("fileSize")), QStringLiteral("1,0\u00A0Mo"));
        s.context->remove(vehicle);
        QTRY_COMPARE(label(*view.footer(), QStringLiteral("fileCount")), QStringLiteral("0 fichier"));
    }

    // The update button shows only once a newer build is known, with its version.
    void theUpdateButton()
    {
        ShellHarness s;
        // The first argument after the method is a regular expression, hence the escaped dot.
        // Build 9 is newer than the build 1 that the version line shows under this harness.
        s.h.f.server.route(
            "GET", QStringLiteral("/downloads/mac-version\\.json"),
            [](const FakeServer::Request&, const QRegularExpressionMatch&, FakeServer::Account*) {
                return FakeServer::Reply::json({{"build", 9}, {"version", QStringLiteral("1.3.0")},
                    {"url", QStringLiteral("https://example.be/telecharger")}});
            },
            false);
        ContentView& view = s.show(false);
        auto* update = view.footer()->findChild<QPushButton*>(QStringLiteral("updateButton"));
        QVERIFY(update);
        QVERIFY(!update->isVisible());
        // The first view goes away here and its button with it, so the pointer must be looked up
        // again in the new view before it is used.
        s.view.reset();
        ContentView& checking = s.show(true);
        update = checking.footer()->findChild<QPushButton*>(QStringLiteral("updateButton"));
        QTRY_VERIFY(update->isVisible());
        QCOMPARE(update->text(), QStringLiteral("Mettre à jour (1.3.0)"));
    }

    // The account row and its menu: the local mode, then an account online and offline.
    void theAccountRow()
    {
        ShellHarness s;
        // The local mode is started before the view is built, so the row is checked as first
        // drawn; the later states are checked as changes to the same view.
        s.h.auth.startLocal();
        ContentView& view = s.show();
        QCOMPARE(label(*view.footer(), QStringLiteral("accountTitle")), QStringLiteral("Mode local"));
        QCOMPARE(label(*view.footer(), QStringLiteral("accountSubtitle")), QStringLiteral("Sans compte · hors ligne"));
        QCOMPARE(titles(view.footer()->accountMenu()),
            QStringList({"Données enregistrées uniquement sur cet ordinateur", "Personnaliser l'app…", "—",
                "Se connecter à l'espace pro…"}));

        FakeServer::Account& account = s.h.addAccount();
        s.h.keepSession(account);
        // Restoring with the server gone leaves the session offline on its cached profile.
        s.h.f.settings.remove(AuthStore::modeKey);
        // The server address is read from the settings, so one test can go offline and come back:
        // a refused address here, the fake server's own further down.
        s.h.f.settings.setValue(APIClient::serverKey, refusedAddress());
        // The restore is asynchronous and must have ended before offline() is read.
        Await::done(s.h.auth.restore());
        QVERIFY(s.h.auth.offline());
        QTRY_COMPARE(label(*view.footer(), QStringLiteral("accountTitle")), QStringLiteral("Garage Durand"));
        QCOMPARE(label(*view.footer(), QStringLiteral("accountSubtitle")), QStringLiteral("Hors ligne"));
        QCOMPARE(titles(view.footer()->accountMenu()),
            QStringList({"atelier@example.be", "Personnaliser l'app…", "Mon espace pro en ligne",
                "Réessayer la connexion", "—", "Se déconnecter"}));

        s.h.f.settings.setValue(APIClient::serverKey, s.h.f.server.baseUrl());
        // The entry is found by its text. If the wording changes nothing is triggered, and the
        // wait below for the session to come online runs out.
        for (QAction* action : view.footer()->accountMenu()->actions()) {
            if (action->text() == u"Réessayer la connexion")
                action->trigger();
        }
        QTRY_VERIFY(!s.h.auth.offline());
        QTRY_COMPARE(label(*view.footer(), QStringLiteral("accountSubtitle")), QStringLiteral("Émile Durand"));
        // Five entries with the separator counted, one fewer than the six of the offline menu.
        QCOMPARE(titles(view.footer()->accountMenu()).size(), 5);

        for (QAction* action : view.footer()->accountMenu()->actions()) {
            if (action->text() == u"Mon espace pro en ligne")
                action->trigger();
        }
        // The harness records the addresses instead of starting a browser. Comparing the whole
        // list also proves that the page was opened once.
        QCOMPARE(s.h.opened, QList<QUrl>{QUrl(s.h.f.server.baseUrl() + QStringLiteral("/espace-pro"))});
    }

    // The full backup from the footer saves what is pending first: the copy opens as a library holding it, and
    // is shown in the file manager.
    void theBackupOpensAsALibrary()
    {
        ShellHarness s;
        ContentView& view = s.show();
        auto client = std::make_shared<Client>();
        client->setLastName(QStringLiteral("Peeters"));
        s.context->insert(client);
        // This is the condition the test rests on: the client is still unsaved when the button is
        // clicked, so it can reach the copy only if the backup saves first.
        QVERIFY(s.context->hasChanges());
        const QString target = s.h.f.dir.filePath(QStringLiteral("Sauvegardes"));
        QVERIFY(QDir().mkpath(target));
        // The answer is queued before the click, because the folder panel asks for it while the
        // click is handled.
        s.panels.answerOpen({target});

        view.footer()->findChild<QPushButton*>(QStringLiteral("backupButton"))->click();
        // Showing the copy comes at the end of a backup, so waiting for it also waits for the
        // copying; the alert is checked only then.
        QTRY_COMPARE(s.workspace.revealed.size(), 1);
        QVERIFY(!view.alert());
        QCOMPARE(s.panels.openRequests().size(), 1);
        QCOMPARE(s.panels.openRequests().first().confirmLabel, QStringLiteral("Sauvegarder ici"));
        QVERIFY(s.panels.openRequests().first().chooseFolders);

        const QString copy = s.workspace.revealed.first();
        // The expected name holds a fixed time, so the backup has to take it from the harness and
        // not from the machine's clock.
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("MERVALON Sauvegarde 2026-03-14 10h00"));
        // Opening the copy as a store and fetching from it proves more than the folder's
        // existence: the data has to be readable there.
        const auto restored = TestStore::open(copy);
        QVERIFY(restored);
        QCOMPARE(restored->fetch<Client>().size(), 1);
        QCOMPARE(restored->fetch<Client>().first()->lastName(), QStringLiteral("Peeters"));
    }

    // A backup that cannot be made shows in the window's alert; a cancelled panel shows nothing.
    void aFailedBackupShowsInTheAlert()
    {
        ShellHarness s;
        ContentView& view = s.show();
        auto* backup = view.footer()->findChild<QPushButton*>(QStringLiteral("backupButton"));
        // No answer is queued for this first click, which stands for a panel the user cancels. The
        // request is still recorded, so the test knows the panel was asked for before it checks
        // that no alert came.
        backup->click();
        QTRY_COMPARE(s.panels.openRequests().size(), 1);
        QVERIFY(!view.alert());

        // The library's own folder is the refused choice: a backup written there would lie inside
        // what it copies.
        s.panels.answerOpen({s.library->folder()});
        backup->click();
        QTRY_VERIFY(view.alert());
        QCOMPARE(view.alert()->windowTitle(), QStringLiteral("Opération impossible"));
        QCOMPARE(view.alert()->text(),
            QStringLiteral("La sauvegarde ne peut pas être enregistrée dans le dossier de la bibliothèque."));
        QVERIFY(s.workspace.revealed.isEmpty());
    }

    // The folder button shows the library folder in the file manager.
    void revealsTheLibrary()
    {
        ShellHarness s;
        ContentView& view = s.show();
        auto* reveal = view.footer()->findChild<QAbstractButton*>(QStringLiteral("revealLibrary"));
        QCOMPARE(reveal->toolTip(), QStringLiteral("Afficher la bibliothèque dans le gestionnaire de fichiers"));
        reveal->click();
        // The whole list is compared, so a second reveal from one click would fail too.
        QCOMPARE(s.workspace.revealed, QStringList{s.library->folder()});
    }

    // The main window as a person sees it, for a look.
    void aPicture()
    {
        ShellHarness s;
        s.h.auth.startLocal();
        ContentView& view = s.show();
        view.resize(1400, 880);
        // The new size has to reach the screen before the grab, or the picture could show an
        // unfinished layout.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString path = QDir(TestPaths::outputDir(QStringLiteral("shell"))).filePath(QStringLiteral("main.png"));
        // Nothing is compared with a reference picture: the test fails only if the window is not
        // exposed or the file cannot be written. The format follows from the .png ending.
        QVERIFY(view.grab().save(path));
    }
};

// QTEST_MAIN makes the QApplication that qApp stands for above. The .moc file is included because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSidebarFooter)
#include "tst_SidebarFooter.moc"

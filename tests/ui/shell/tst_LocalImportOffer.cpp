/*
 * Tests what becomes of a local client library once its user signs in to an account: the import
 * offer, the refusal, and an import that succeeds in full, in part or not at all. Most cases build
 * an Offer, write the local library to disk with fillLocal, and only then call show, because the
 * AccountScope decides on the offer from the files and the came-from-local flag it finds when it
 * opens. A case then clicks one of the two buttons, waits for contentView, and compares the
 * scope's store, the reopened local store and the fake server's records. The last case takes the
 * same path through RootView, from a running local mode and the login form.
 */
#include "../auth/AuthHarness.h"
#include "TestPaths.h"
#include "TestStore.h"

#include "billing/PendingNumbering.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"
#include "shell/AccountScope.h"
#include "shell/LocalImportOffer.h"
#include "shell/RootView.h"
#include "sync/SyncEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

// A signed-in account whose user has just left the local mode, and the local library left behind.
struct Offer {
    AuthHarness h;
    FakeServer::Account& account = h.addAccount();
    // Declared after the harness, so it is destroyed first, while the settings, secrets and server
    // it was given still exist.
    std::unique_ptr<AccountScope> scope;

    Offer()
    {
        h.keepSession(account);
        // The flag must still be set while the offer is open, and cleared once it is answered or
        // when there was nothing to offer; the cases below check both.
        h.auth.setCameFromLocal(true);
    }

    AppServices environment()
    {
        AppServices environment = h.environment();
        environment.secrets = &h.f.secrets;
        return environment;
    }

    QString localFolder() const { return FileStore::libraryFolder(h.root, LibraryID::local()); }
    QString accountFolder() const { return FileStore::libraryFolder(h.root, LibraryID::account(account.id)); }

    // The local library with that many clients, the first with a vehicle, a job and a stored file; fill adds more.
    QString fillLocal(
        int clients, const std::function<void(ModelContext&, const QList<std::shared_ptr<Client>>&)>& fill = {})
    {
        QDir().mkpath(localFolder());
        auto local = TestStore::open(localFolder());
        QList<std::shared_ptr<Client>> made;
        for (int i = 0; i < clients; ++i) {
            auto client = std::make_shared<Client>();
            client->setLastName(QStringLiteral("Client %1").arg(i + 1));
            local->insert(client);
            made.append(client);
        }
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("Audi"));
        vehicle->setClient(made.first());
        auto job = std::make_shared<Job>();
        job->setVehicle(vehicle);
        // The same 17 bytes give the file's content, its recorded size and its recorded SHA-256,
        // so the TuneFile agrees with what lies on disk.
        const QByteArray bytes("lecture d'origine");
        const QString uuid = UuidText::make();
        QDir().mkpath(localFolder() + QStringLiteral("/Files/") + uuid);
        QFile out(localFolder() + QStringLiteral("/Files/") + uuid + QStringLiteral("/ori.bin"));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        // The stored path is relative to the library's Files folder and starts with the uuid,
        // matching the folder created above.
        auto file = std::make_shared<TuneFile>(FileKind::original, QStringLiteral("ori.bin"),
            uuid + QStringLiteral("/ori.bin"), bytes.size(),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        file->setUuid(uuid);
        FileOwner(job).append(file);
        // Runs before the save, so whatever the callback inserts is written together with the
        // clients.
        if (fill)
            fill(*local, made);
        (void)local->save();
        // Names the stored file's folder under Files; a case can use it to get in the way of the
        // copy.
        return uuid;
    }

    // Opens the folder afresh, so it counts what was saved to disk and not what a scope holds in
    // memory. A library that cannot be opened gives -1, which keeps it apart from an empty one,
    // which gives 0.
    int localClients() const
    {
        auto local = TestStore::open(localFolder());
        return local ? int(local->fetchCount<Client>()) : -1;
    }

    void show()
    {
        scope = std::make_unique<AccountScope>(environment(), profile());
        scope->resize(1200, 800);
        scope->show();
        QVERIFY(scope->isOpened());
    }

    ProUser profile() const
    {
        ProUser user;
        // The same id as in accountFolder(), so a library prepared there beforehand belongs to the
        // account the scope opens.
        user.id = account.id;
        user.email = account.email;
        user.company = account.company;
        return user;
    }

    int ensureRequests() const { return h.requestCount("POST", "/api/app/numbering/ensure"); }
    bool serverHasClients() const
    {
        // Record keys are pairs whose first part is the record type, so one key of type "client"
        // settles the answer.
        for (const auto& [key, record] : account.records) {
            if (key.first == u"client")
                return true;
        }
        return false;
    }
    // The first run of the engine is over.
    void waitForSync()
    {
        // An idle engine alone proves nothing, because it is also idle before its first run; the
        // sync request shows that the run has begun. The pointer is tested first, as there may be
        // no engine yet.
        QTRY_VERIFY(
            scope->syncEngine() && !scope->syncEngine()->isRunning() && h.requestCount("GET", "/api/app/sync") > 0);
    }
};

// A missing label comes back as a text with its name, so the comparison fails with a readable
// message instead of dereferencing null.
QString labelText(const QWidget& widget, const QString& name)
{
    const auto* label = widget.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(no label %1)").arg(name);
}

// Adds an issued invoice of the period 2025 without saving it; that is left to the caller. Number
// and counter are set separately and must agree, as in "F2025-0004" with 4: the number is what
// clashes between libraries, the counter is what the server's "invoice|2025" value is compared
// with.
std::shared_ptr<BillingDocument> invoice(
    ModelContext& context, const QString& number, qint64 counter, const std::shared_ptr<Client>& client = nullptr)
{
    auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
    document->setNumber(number);
    document->setCounter(counter);
    document->setPeriod(QStringLiteral("2025"));
    document->setStatus(DocumentStatus::issued);
    context.insert(document);
    document->setClient(client);
    return document;
}

} // namespace

class TestLocalImportOffer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The offer stands in for the main window, which waits with its synchronisation for the answer.
    void theOfferCountsTheLocalClients_data()
    {
        QTest::addColumn<int>("clients");
        QTest::addColumn<QString>("message");
        // Only the start of the sentence follows the count: 1 gives "1 client enregistré", 3 gives
        // "3 clients enregistrés".
        QTest::newRow("one") << 1
                             << "Vous avez 1 client enregistré en mode local sur cet ordinateur. Vous pouvez les "
                                "ajouter à votre compte : ils seront envoyés sur votre espace pro et synchronisés "
                                "avec vos autres ordinateurs.";
        QTest::newRow("three") << 3
                               << "Vous avez 3 clients enregistrés en mode local sur cet ordinateur. Vous pouvez les "
                                  "ajouter à votre compte : ils seront envoyés sur votre espace pro et synchronisés "
                                  "avec vos autres ordinateurs.";
    }
    void theOfferCountsTheLocalClients()
    {
        QFETCH(int, clients);
        QFETCH(QString, message);
        Offer o;
        o.fillLocal(clients);
        o.show();
        LocalImportOffer* offer = o.scope->importOffer();
        QVERIFY(offer);
        QVERIFY(offer->isVisible());
        QVERIFY(!o.scope->contentView());
        QCOMPARE(LocalImportOffer::message(clients), message);
        QCOMPARE(labelText(*offer, QStringLiteral("message")), message);
        QCOMPARE(labelText(*offer, QStringLiteral("title")), QStringLiteral("IMPORTER VOS DONNÉES DU MODE LOCAL ?"));
        QCOMPARE(labelText(*offer, QStringLiteral("note")),
            QStringLiteral(
                "« Garder séparées » : vos données locales restent accessibles en repassant en mode local."));
        QCOMPARE(offer->keepButton()->text(), QStringLiteral("Garder séparées"));
        QCOMPARE(offer->importButton()->text(), QStringLiteral("Importer dans mon compte"));
        QVERIFY(o.h.auth.cameFromLocal());
        // Lets the event loop run, so that a request sent too early would have time to reach the
        // server and spoil the two zero counts below.
        QTest::qWait(50);
        QCOMPARE(o.h.requestCount("GET", "/api/app/sync"), 0);
        QCOMPARE(o.h.requestCount("POST", "/api/app/sync"), 0);
        o.scope->grab().save(QDir(TestPaths::outputDir(QStringLiteral("shell")))
                                 .filePath(QStringLiteral("local-import-offer-%1.png").arg(clients)));
    }

    // Kept apart, nothing is copied and no numbering request goes out; the main window shows and syncs as usual.
    void keepingTheLibrariesApart()
    {
        Offer o;
        o.fillLocal(3);
        o.show();
        QTest::mouseClick(o.scope->importOffer()->keepButton(), Qt::LeftButton);
        QTRY_VERIFY(o.scope->contentView());
        QVERIFY(!o.scope->importOffer());
        QVERIFY(!o.h.auth.cameFromLocal());
        // The checks for absence come after a finished run; made earlier, they would pass simply
        // because nothing had been sent yet.
        o.waitForSync();
        QCOMPARE(o.scope->context()->fetchCount<Client>(), 0);
        QCOMPARE(o.localClients(), 3);
        QCOMPARE(o.ensureRequests(), 0);
        QVERIFY(!o.serverHasClients());
        QVERIFY(!o.scope->importAlert());
    }

    // An import that fails says why; nothing was imported, nothing is announced to the server.
    void aFailedImportSaysWhy()
    {
        Offer o;
        const QString blocked = o.fillLocal(2, [](ModelContext& local, const QList<std::shared_ptr<Client>>& clients) {
            // Gives the local library a number to announce, so that finding no request and no
            // pending entry later really shows that the failed import announced nothing.
            invoice(local, QStringLiteral("F2025-0004"), 4, clients.first());
        });
        // A plain file where the stored file's folder must go.
        QDir().mkpath(o.accountFolder() + QStringLiteral("/Files"));
        // The file bears the uuid that the import needs as a folder name, so creating that folder
        // fails and the alert quotes this uuid.
        QFile plain(o.accountFolder() + QStringLiteral("/Files/") + blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        o.show();
        QTest::mouseClick(o.scope->importOffer()->importButton(), Qt::LeftButton);
        QTRY_VERIFY(o.scope->contentView());
        // A failure counts as an answer too: the flag is cleared and the main window opens.
        QVERIFY(!o.h.auth.cameFromLocal());
        QMessageBox* alert = o.scope->importAlert();
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Import des données locales"));
        QCOMPARE(alert->text(), QStringLiteral("Impossible de créer le dossier «\u00A0%1\u00A0».").arg(blocked));
        o.waitForSync();
        QCOMPARE(o.ensureRequests(), 0);
        QVERIFY(PendingNumbering::entries(o.h.f.settings, o.account.id).isEmpty());
        // All or nothing: neither of the two clients was kept in the account, and both are still
        // in the local library.
        QCOMPARE(o.scope->context()->fetchCount<Client>(), 0);
        QCOMPARE(o.localClients(), 2);
        QVERIFY(!o.serverHasClients());
        alert->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!o.scope->importAlert());
    }

    // Documents whose numbers the account already has stay behind and are named in the alert; the rest is imported,
    // its numbering announced and synchronised.
    void documentsLeftBehind()
    {
        Offer o;
        o.fillLocal(1, [](ModelContext& local, const QList<std::shared_ptr<Client>>& clients) {
            // The account below already holds 0001 and 0002, so only 0003 can be imported. 0001
            // and 0003 share a client, which therefore has to reach the account with one and stay
            // local with the other; 0002 has no client.
            invoice(local, QStringLiteral("F2025-0001"), 1, clients.first());
            invoice(local, QStringLiteral("F2025-0003"), 3, clients.first());
            invoice(local, QStringLiteral("F2025-0002"), 2);
        });
        {
            QDir().mkpath(o.accountFolder());
            auto account = TestStore::open(o.accountFolder());
            invoice(*account, QStringLiteral("F2025-0001"), 1);
            invoice(*account, QStringLiteral("F2025-0002"), 2);
            QVERIFY(account->save());
        }
        o.show();
        QTest::mouseClick(o.scope->importOffer()->importButton(), Qt::LeftButton);
        QTRY_VERIFY(o.scope->contentView());
        QMessageBox* alert = o.scope->importAlert();
        QVERIFY(alert);
        QCOMPARE(alert->text(),
            QStringLiteral("Ces documents n’ont pas été importés car leur numéro existe déjà dans votre compte : "
                           "F2025-0001, F2025-0002. Ils restent dans le mode local."));
        QCOMPARE(
            AccountScope::skippedMessage({QStringLiteral("F2025-0001"), QStringLiteral("F2025-0002")}), alert->text());
        QTRY_VERIFY(o.serverHasClients());
        // The highest counter in the account after the import is 3, from F2025-0003.
        QTRY_COMPARE(o.account.counters.value(QStringLiteral("invoice|2025")), 3);
        QVERIFY(o.ensureRequests() >= 1);
        QTRY_VERIFY(PendingNumbering::entries(o.h.f.settings, o.account.id).isEmpty());
        // The client stays local with the invoice that could not come.
        QCOMPARE(o.localClients(), 1);
        // The account's own 0001 and 0002 plus the imported 0003; the refused duplicates were not
        // added.
        QCOMPARE(o.scope->context()->fetchCount<BillingDocument>(), 3);
        QTRY_VERIFY(!o.scope->syncEngine()->isRunning());
    }

    // Without a local library, or with one without clients, no offer is made and nothing is created.
    void nothingToOffer_data()
    {
        QTest::addColumn<bool>("emptyLibrary");
        QTest::newRow("no local library") << false;
        QTest::newRow("no local client") << true;
    }
    void nothingToOffer()
    {
        QFETCH(bool, emptyLibrary);
        Offer o;
        // Opening a store in the new folder creates a library without clients; the other row
        // leaves even the folder missing.
        if (emptyLibrary) {
            QDir().mkpath(o.localFolder());
            QVERIFY(TestStore::open(o.localFolder()));
        }
        o.show();
        // Checked without waiting: with no question to ask, the main window is there as soon as
        // show returns.
        QVERIFY(o.scope->contentView());
        QVERIFY(!o.scope->importOffer());
        QVERIFY(!o.h.auth.cameFromLocal());
        // Looking for a local library must not create one, so it exists afterwards only in the row
        // that made it.
        QCOMPARE(FileStore::libraryExists(o.h.root, LibraryID::local()), emptyLibrary);
        if (!emptyLibrary)
            QVERIFY(!QFileInfo::exists(o.localFolder()));
        o.waitForSync();
    }

    // Signing in after leaving the local mode offers the import, which moves the local data to the server.
    void signingInFromTheLocalMode()
    {
        AuthHarness h;
        FakeServer::Account& account = h.addAccount();
        // Written before RootView is built, so that it starts in the local phase without any
        // login.
        h.f.settings.setValue(AuthStore::modeKey, QStringLiteral("local"));
        AppServices environment = h.environment();
        environment.secrets = &h.f.secrets;
        RootView root(environment);
        root.resize(1400, 880);
        root.show();
        QTRY_COMPARE(h.auth.phase(), AuthStore::Phase::local);
        // A QPointer turns null when the scope is destroyed, which is how the test sees below that
        // the local mode has really been left.
        QPointer<AccountScope> localScope = qobject_cast<AccountScope*>(root.content());
        QTRY_VERIFY(localScope && localScope->context());
        for (const QString& name : {QStringLiteral("Lambert"), QStringLiteral("Martin")}) {
            auto client = std::make_shared<Client>();
            client->setLastName(name);
            localScope->context()->insert(client);
        }
        invoice(*localScope->context(), QStringLiteral("F2025-0012"), 12);
        // Saved before leaving, because the context goes away with its scope and the import finds
        // only what is on disk.
        QVERIFY(localScope->context()->save());

        h.auth.leaveLocal();
        QTRY_VERIFY(!localScope);
        auto* auth = qobject_cast<AuthView*>(root.content());
        QVERIFY(auth);
        waitForCard(*auth);
        type(inCard<QLineEdit>(*auth, QStringLiteral("email")), account.email);
        type(inCard<QLineEdit>(*auth, QStringLiteral("password")), QStringLiteral("secret123"));
        QTest::keyClick(inCard<QLineEdit>(*auth, QStringLiteral("password")), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<AccountScope*>(root.content()));
        auto* scope = qobject_cast<AccountScope*>(root.content());
        QTRY_VERIFY(scope->importOffer());
        QCOMPARE(
            scope->importOffer()->findChild<QLabel*>(QStringLiteral("message"))->text(), LocalImportOffer::message(2));

        QTest::mouseClick(scope->importOffer()->importButton(), Qt::LeftButton);
        QTRY_VERIFY(scope->contentView());
        QVERIFY(!scope->importAlert());
        QTRY_COMPARE(account.counters.value(QStringLiteral("invoice|2025")), 12);
        // The outer first is the record's key, the inner one its type; the two clients must arrive
        // once each.
        QTRY_COMPARE(int(std::count_if(account.records.begin(), account.records.end(),
                         [](const auto& entry) { return entry.first.first == u"client"; })),
            2);
        QTRY_VERIFY(scope->syncEngine()->unsentChanges().isEmpty());
        QCOMPARE(scope->context()->fetchCount<Client>(), 2);
        auto local = TestStore::open(FileStore::libraryFolder(h.root, LibraryID::local()));
        QVERIFY(local);
        // A complete import moves the data: with no document refused, neither client nor invoice
        // stays behind in the local library.
        QCOMPARE(local->fetchCount<Client>(), 0);
        QCOMPARE(local->fetchCount<BillingDocument>(), 0);
        QTRY_VERIFY(!scope->syncEngine()->isRunning());
    }
};

QTEST_MAIN(TestLocalImportOffer)
#include "tst_LocalImportOffer.moc"

#include "FaultyDisk.h"
#include "LocalImportFixture.h"

namespace {

// The fixture's names of the records in these lines, sorted ("Lambert", "Lambert-job", …).
QStringList names(const ImportFixture& f, const QStringList& lines)
{
    QMap<QString, QString> byUuid;
    for (auto it = f.uuids.begin(); it != f.uuids.end(); ++it)
        byUuid.insert(it.value(), it.key());
    QStringList result;
    for (const QString& identity : ImportFixture::identities(lines)) {
        const QString kind = identity.section(u' ', 0, 0);
        if (kind == u"profile")
            continue;
        result.append(kind + u' ' + byUuid.value(identity.section(u' ', 1), QStringLiteral("?")));
    }
    result.sort();
    return result;
}

// How many times each kind and uuid appears.
QMap<QString, int> repeats(const QStringList& lines)
{
    QMap<QString, int> counts;
    for (const QString& line : lines) {
        const QString kind = line.section(u' ', 0, 0);
        if (kind != u"counter" && kind != u"stored")
            ++counts[line.section(u' ', 0, 1)];
    }
    return counts;
}

// What stays in the local library once the account holds the rest: the records the account does not hold as
// they are, and those on which a record that stays hangs.
const QStringList staysLocal{
    QStringLiteral("client Dupont"),
    QStringLiteral("client Renard"),
    QStringLiteral("client Tardif"),
    QStringLiteral("document doublon-document"), // the account's draft of that uuid is another document
    QStringLiteral("document numero-pris"),
    QStringLiteral("expense doublon-depense"),
    QStringLiteral("expense justificatif-absent"), // its receipt never reached the account
    QStringLiteral("file absent"),
    QStringLiteral("file altere"),
    QStringLiteral("file sans-proprietaire"),
    QStringLiteral("file tardif"),
    QStringLiteral("job Renard-job"),
    QStringLiteral("job Tardif-job"),
    QStringLiteral("job sans-vehicule"),
    QStringLiteral("vehicle Renard-vehicule"),
    QStringLiteral("vehicle Tardif-vehicule"),
    QStringLiteral("vehicle sans-client"),
};

// Both libraries, part by part, so that a difference shows.
void compare(const ImportFixture::State& actual, const ImportFixture::State& expected)
{
    QCOMPARE(actual.account, expected.account);
    QCOMPARE(actual.accountPending, expected.accountPending);
    QCOMPARE(actual.accountStored, expected.accountStored);
    QCOMPARE(actual.local, expected.local);
    QCOMPARE(actual.accountFiles, expected.accountFiles);
    QCOMPARE(actual.localFiles, expected.localFiles);
}

} // namespace

#define COMPARE_STATES(actual, expected)                                                                               \
    do {                                                                                                               \
        compare(actual, expected);                                                                                     \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class TestLocalImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FaultyDisk::install(); }
    void cleanup() { FaultyDisk::disarm(); }

    void theFixture();
    void withoutLocalLibrary();
    void anUnreadableLocalStore();
    void failuresUpToTheAccountsSave();
    void blockedDestinations_data();
    void blockedDestinations();
};

// One import of the whole fixture, then a second one: what comes, what stays, what is copied, and nothing lost.
void TestLocalImport::theFixture()
{
    ImportFixture f;
    QCOMPARE(LocalImport::pendingClients(f.localFolder), 5);
    const ImportFixture::State before = f.state();
    f.account->close();
    ImportFixture::keep(f.account->folder, QStringLiteral("account-before"));
    f.account->open();
    ImportFixture::keep(f.localFolder, QStringLiteral("local-before"));

    const auto imported = f.runImport();
    QVERIFY2(imported, imported ? "" : qPrintable(imported.error().description()));
    QCOMPARE(imported->clients, 4);
    QCOMPARE(imported->documents, 4);
    QCOMPARE(imported->skippedDocuments, QStringList{QStringLiteral("F2025-0005")});
    const QMap<QString, qint64> counters{{QStringLiteral("invoice|2025"), 7}, {QStringLiteral("credit|2025"), 2}};
    QCOMPARE(imported->counters, counters);
    QVERIFY(!imported->cleanupError);

    const ImportFixture::State after = f.state();
    QCOMPARE(names(f, after.local), staysLocal);
    // The account's store holds what its context shows, once per kind and uuid.
    QCOMPARE(after.accountStored, after.account);
    const QMap<QString, int> counts = repeats(after.account);
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    // Nothing lost: every record of the local library is still there or in the account.
    const QSet<QString> kept = ImportFixture::identities(after.local) + ImportFixture::identities(after.account);
    for (const QString& identity : ImportFixture::identities(before.local))
        QVERIFY2(kept.contains(identity), qPrintable(identity));
    // What the account holds now: what it had, plus what came, never exchanged.
    const QStringList accountNames = names(f, after.account);
    for (const char* name : {"client Lambert", "client Martin", "client Dupont", "client Renard",
             "vehicle Lambert-vehicule", "vehicle Dupont-vehicule", "job Lambert-job", "job Renard-job", "file photo",
             "file origine", "file modifie", "file remplace", "document facture-3", "document facture-7",
             "document note-2", "document brouillon", "expense avec-justificatif", "expense sans-justificatif",
             "expense justificatif-absent"})
        QVERIFY2(accountNames.contains(QString::fromUtf8(name)), name);
    for (const char* name : {"client Tardif", "vehicle Tardif-vehicule", "file tardif", "file absent", "file altere",
             "vehicle sans-client", "job sans-vehicule", "file sans-proprietaire", "document numero-pris"})
        QVERIFY2(!accountNames.contains(QString::fromUtf8(name)), name);
    const QSet<QString> before_ = ImportFixture::identities(before.account);
    for (const QString& line : after.account) {
        const QString identity = line.section(u' ', 0, 1);
        if (!before_.contains(identity) && !identity.startsWith(u"profile"))
            QVERIFY2(line.section(u' ', 3).isEmpty(), qPrintable(line)); // empty syncedHash
    }
    for (const auto& file : f.accountContext().fetch<TuneFile>()) {
        QVERIFY(file->uploadedSha().isEmpty());
        QCOMPARE(ImportFixture::sha256sum(f.account->files() + u'/' + file->storedPath()), file->sha256());
    }
    for (const auto& expense : f.accountContext().fetch<Expense>()) {
        QVERIFY(expense->uploadedSha().isEmpty());
        const QString receipt = f.account->files() + u'/' + expense->receiptPath();
        if (expense->uuid() == f.uuids.value(QStringLiteral("justificatif-absent"))) {
            QVERIFY(expense->hasReceipt());
            QVERIFY(!QFileInfo::exists(receipt));
        } else if (expense->hasReceipt()) {
            QCOMPARE(ImportFixture::sha256sum(receipt), expense->receiptSha256());
        }
    }
    // The stray bytes where Martin's file goes were replaced, not trusted.
    QVERIFY(!after.accountFiles.join(u'\n').contains(ImportFixture::sha(ImportFixture::strayBytes)));
    // The seller of the blank account came from the local settings, their counters did not.
    const auto settings = BillingSettings::existing(f.accountContext(), f.account->account);
    QCOMPARE(settings->seller().company, QStringLiteral("Atelier Durand"));
    QCOMPARE(settings->invoicePattern(), QStringLiteral("FA{AAAA}-{N:3}"));
    QVERIFY(settings->localCounters().isEmpty());
    // The contents of what left the local library went with it; those of what stays are there.
    const QString localFiles = after.localFiles.join(u'\n');
    for (const char* name : {"photo", "origine", "modifie", "remplace", "avec-justificatif"})
        QVERIFY2(!localFiles.contains(f.uuids.value(QString::fromUtf8(name))), name);
    for (const char* name : {"altere", "tardif", "sans-proprietaire"})
        QVERIFY2(localFiles.contains(f.uuids.value(QString::fromUtf8(name))), name);

    // The second import adds nothing and leaves both libraries as they were.
    const auto again = f.runImport();
    QVERIFY(again);
    QCOMPARE(again->clients, 0);
    QCOMPARE(again->documents, 0);
    QCOMPARE(again->skippedDocuments, QStringList{QStringLiteral("F2025-0005")});
    QVERIFY(again->counters.isEmpty());
    COMPARE_STATES(f.state(), after);

    ImportFixture::keep(f.localFolder, QStringLiteral("local-after"));
    f.account->close();
    ImportFixture::keep(f.account->folder, QStringLiteral("account-after"));
}

// Without a local store there is nothing to count or import, and nothing is made.
void TestLocalImport::withoutLocalLibrary()
{
    SyncServer server;
    const auto account = server.side();
    const QString local = FileStore::libraryFolder(account->root.path(), LibraryID::local());
    auto client = std::make_shared<Client>();
    account->context->insert(client);
    QVERIFY(account->context->save());
    const QStringList before = ImportFixture::records(*account->context);

    QCOMPARE(LocalImport::pendingClients(local), 0);
    const auto imported = LocalImport::importLocal(*account->context, account->account, local);
    QVERIFY(imported);
    QCOMPARE(imported.value(), LocalImport::Summary{});
    QCOMPARE(ImportFixture::records(*account->context), before);
    QVERIFY(!account->context->hasChanges());
    QVERIFY(!QFileInfo::exists(local));

    // An empty local folder is no library either.
    QDir().mkpath(local);
    QCOMPARE(LocalImport::pendingClients(local), 0);
    QVERIFY(LocalImport::importLocal(*account->context, account->account, local));
    QVERIFY(!FileStore::libraryExists(account->root.path(), LibraryID::local()));
}

// A local store that cannot be opened counts no client, and its import fails without touching the account.
void TestLocalImport::anUnreadableLocalStore()
{
    SyncServer server;
    const auto account = server.side();
    const QString local = FileStore::libraryFolder(account->root.path(), LibraryID::local());
    const QString store = local + QStringLiteral("/Mervalon.store");
    ImportFixture::write(store, "pas une base de données");
    const QStringList before = ImportFixture::records(*account->context);

    QCOMPARE(LocalImport::pendingClients(local), 0);
    const auto imported = LocalImport::importLocal(*account->context, account->account, local);
    QVERIFY(!imported);
    QVERIFY(std::holds_alternative<StoreError>(imported.error().cause));
    QCOMPARE(ImportFixture::records(*account->context), before);
    QVERIFY(!account->context->hasChanges());
    QCOMPARE(SyncSide::digestOf(store), ImportFixture::sha("pas une base de données"));
}

// The disk fails from the nth write on, for every n the import writes. Up to the account's save both libraries
// stay whole, the account's own pending change included; after it the import stands, the local library stays
// as it was, and the next import finishes the clean-up.
void TestLocalImport::failuresUpToTheAccountsSave()
{
    int accountFailures = 0;
    int cleanupFailures = 0;
    for (int n = 1; n < 400; ++n) {
        ImportFixture f;
        const ImportFixture::State before = f.state();
        FaultyDisk::failFromWrite(n);
        const auto imported = f.runImport();
        const bool failed = FaultyDisk::hasFailed();
        FaultyDisk::disarm();
        if (!failed) {
            QVERIFY(imported);
            QVERIFY(!imported->cleanupError);
            break;
        }
        if (!imported) {
            ++accountFailures;
            QVERIFY(!imported.error().description().isEmpty());
            COMPARE_STATES(f.state(), before);
            // The context can still save: the user's change, and nothing of the import.
            QVERIFY(f.accountContext().save());
            QCOMPARE(f.accountContext().fetchCount<Client>(), 1);
            continue;
        }
        QCOMPARE(imported->clients, 4);
        if (!imported->cleanupError) {
            // Only the closing of the local store, after its save, met the failure: the clean-up is done.
            f.openLocal();
            QCOMPARE(names(f, ImportFixture::records(*f.local)), staysLocal);
            f.closeLocal();
            continue;
        }
        ++cleanupFailures;
        const ImportFixture::State after = f.state();
        QCOMPARE(after.local, before.local);
        QCOMPARE(after.localFiles, before.localFiles);
        QCOMPARE(after.accountStored, after.account);
        QCOMPARE(f.accountContext().fetchCount<Client>(), 5);

        const auto again = f.runImport();
        QVERIFY(again);
        QCOMPARE(again->clients, 0);
        QVERIFY(!again->cleanupError);
        f.openLocal();
        QCOMPARE(names(f, ImportFixture::records(*f.local)), staysLocal);
        f.closeLocal();
    }
    QVERIFY(accountFailures > 0);
    QVERIFY(cleanupFailures > 0);
}

void TestLocalImport::blockedDestinations_data()
{
    QTest::addColumn<QString>("blocked"); // a plain file where the import needs a folder
    QTest::newRow("a tune file's folder") << "origine";
    QTest::newRow("the receipts' folder") << "depenses";
}

// A copy that cannot be written fails the import: the files already copied go, both libraries stay whole.
void TestLocalImport::blockedDestinations()
{
    QFETCH(QString, blocked);
    ImportFixture f;
    const QString name = blocked == u"depenses" ? blocked : f.uuids.value(blocked);
    ImportFixture::write(f.account->files() + u'/' + name, "un fichier, pas un dossier");
    const ImportFixture::State before = f.state();

    const auto imported = f.runImport();
    QVERIFY(!imported);
    QVERIFY2(imported.error().description().startsWith(QStringLiteral("Impossible de créer le dossier")),
        qPrintable(imported.error().description()));
    COMPARE_STATES(f.state(), before);
    QVERIFY(f.accountContext().hasChanges());
    QCOMPARE(f.accountContext().fetch<Client>().first()->notes(), QStringLiteral("modifié, pas encore enregistré"));
}

QTEST_GUILESS_MAIN(TestLocalImport)
#include "tst_LocalImport.moc"

#include "LocalImportFixture.h"

#include "billing/PendingNumbering.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <algorithm>

using Fault = FakeServer::Fault;

namespace {

const QMap<QString, qint64> importedCounters{{QStringLiteral("invoice|2025"), 7}, {QStringLiteral("credit|2025"), 2}};

// The status after the import's run: everything went up but the receipt the local library never had on disk, which
// is named until it is put back.
const SyncEngine::Status importedStatus
    = SyncEngine::Status::failed(SyncEngine::unreadableMessage({QStringLiteral("facture justificatif-absent.pdf")}));

// Imports the fixture and keeps its counters, as the account scope does before the main window shows.
void importAndKeep(ImportFixture& f)
{
    const auto imported = f.runImport();
    QVERIFY(imported);
    QCOMPARE(imported->counters, importedCounters);
    PendingNumbering::add(f.account->settings, f.account->account, imported->counters);
}

void announce(ImportFixture& f)
{
    const APIClient api(f.account->network, &f.account->settings, 0.2);
    Await::done(LocalImport::announce(
        api, &f.account->settings, f.account->account, f.server.token, QPointer<SyncEngine>(f.account->engine.get())));
}

// The ensure requests the server received, as "series period atLeast"; a body that is not exactly the object with
// the three keys (the count a JSON integer) shows whole.
QStringList ensureRequests(ImportFixture& f)
{
    QStringList seen;
    for (const FakeServer::Request& request : f.server.server().requests("POST", "/api/app/numbering/ensure")) {
        const QJsonObject body = request.json();
        const QString series = body.value("series").toString();
        const QString period = body.value("period").toString();
        const qint64 atLeast = body.value("atLeast").toInteger(-1);
        const QString exact
            = QStringLiteral(R"({"atLeast":%1,"period":"%2","series":"%3"})").arg(atLeast).arg(period, series);
        if (QString::fromUtf8(request.body) == exact)
            seen.append(QStringLiteral("%1 %2 %3").arg(series, period).arg(atLeast));
        else
            seen.append(QStringLiteral("malformed ") + QString::fromUtf8(request.body));
    }
    seen.removeDuplicates();
    seen.sort();
    return seen;
}

} // namespace

class TestLocalImportSync : public QObject {
    Q_OBJECT

private slots:
    void theImportReachesTheServer();
    void ensureFailuresWaitForTheNextRun();
    void pendingNumberingIsAnnouncedOnce();
    void aClosedScopeLeavesItsNumberingToTheNext();
};

// The scope closes (a sign-out, another account) while its engine announces the numbering and the server has not
// answered yet: the next scope's engine announces it again instead of waiting for an answer nobody takes.
void TestLocalImportSync::aClosedScopeLeavesItsNumberingToTheNext()
{
    ImportFixture f;
    importAndKeep(f);
    if (QTest::currentTestFailed())
        return;
    FakeServer& server = f.server.server();
    server.inject("POST", "/api/app/numbering/ensure", Fault::hold());
    auto first = f.account->engine->sync();
    QVERIFY(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 10000));
    f.account->close();

    f.account->open();
    f.account->sync();
    QCOMPARE(f.account->status(), importedStatus);
    QCOMPARE(ensureRequests(f), (QStringList{"credit 2025 2", "invoice 2025 7"}));
    const auto sent = server.requests("POST", QStringLiteral("/api/app/numbering/ensure"));
    QVERIFY(std::count_if(sent.begin(), sent.end(), [](const FakeServer::Request& request) {
        return request.json().value("series") == "credit";
    }) >= 2);
    QVERIFY(PendingNumbering::entries(f.account->settings, f.account->account).isEmpty());
    QCOMPARE(f.server.account().counters, importedCounters);

    server.releaseHeld();
    Await::done(std::move(first));
    QVERIFY(PendingNumbering::entries(f.account->settings, f.account->account).isEmpty());
}

// The main window's first run is on its way when the import's follow-up starts: each entry still goes out once.
void TestLocalImportSync::pendingNumberingIsAnnouncedOnce()
{
    ImportFixture f;
    importAndKeep(f);
    if (QTest::currentTestFailed())
        return;
    QSignalSpy runs(f.account->engine.get(), &SyncEngine::runFinished);
    auto first = f.account->engine->sync();
    QVERIFY(f.account->engine->isRunning());
    announce(f);
    QVERIFY(QTest::qWaitFor([&] { return runs.count() == 2 && !f.account->engine->isRunning(); }, 20000));
    QCOMPARE(f.account->status(), importedStatus);
    QCOMPARE(f.server.server().requests("POST", QStringLiteral("/api/app/numbering/ensure")).size(), 2);
    QCOMPARE(ensureRequests(f), (QStringList{"credit 2025 2", "invoice 2025 7"}));
    QVERIFY(PendingNumbering::entries(f.account->settings, f.account->account).isEmpty());
}

// After the import the server learns how far each imported series has gone, then one run pushes every record and
// uploads every content.
void TestLocalImportSync::theImportReachesTheServer()
{
    ImportFixture f;
    importAndKeep(f);
    if (QTest::currentTestFailed())
        return;
    announce(f);

    QCOMPARE(f.account->status(), importedStatus);
    QCOMPARE(ensureRequests(f), (QStringList{"credit 2025 2", "invoice 2025 7"}));
    QCOMPARE(f.server.account().counters, importedCounters);
    QVERIFY(PendingNumbering::entries(f.account->settings, f.account->account).isEmpty());

    const FakeServer::Account& server = f.server.account();
    QVERIFY(f.account->engine->unsentChanges().isEmpty());
    const auto pushed = [&server](const QString& kind, const auto& records) {
        for (const auto& record : records) {
            const FakeServer::StoredRecord* stored = server.record(kind, record->uuid());
            QVERIFY2(stored && !stored->deleted, qPrintable(kind + u' ' + record->uuid()));
        }
    };
    ModelContext& context = f.accountContext();
    pushed(QStringLiteral("client"), context.fetch<Client>());
    pushed(QStringLiteral("vehicle"), context.fetch<Vehicle>());
    pushed(QStringLiteral("job"), context.fetch<Job>());
    pushed(QStringLiteral("file"), context.fetch<TuneFile>());
    pushed(QStringLiteral("document"), context.fetch<BillingDocument>());
    pushed(QStringLiteral("expense"), context.fetch<Expense>());
    QCOMPARE(context.fetchCount<Client>(), 5);
    for (const auto& file : context.fetch<TuneFile>()) {
        QCOMPARE(ImportFixture::sha(server.files.value(file->uuid())), file->sha256());
        QCOMPARE(file->uploadedSha(), file->sha256());
    }
    int receipts = 0;
    for (const auto& expense : context.fetch<Expense>()) {
        if (!expense->hasReceipt() || expense->uuid() == f.uuids.value(QStringLiteral("justificatif-absent")))
            continue;
        ++receipts;
        QCOMPARE(ImportFixture::sha(server.files.value(expense->uuid())), expense->receiptSha256());
        QCOMPARE(expense->uploadedSha(), expense->receiptSha256());
    }
    QCOMPARE(receipts, 1);
}

// A refused ensure request is not dropped: it stays with the account and goes with the next run, which itself is
// not stopped by it.
void TestLocalImportSync::ensureFailuresWaitForTheNextRun()
{
    ImportFixture f;
    importAndKeep(f);
    if (QTest::currentTestFailed())
        return;
    f.server.server().inject(
        "POST", "/api/app/numbering/ensure", Fault::status(500, R"({"error":"Numérotation indisponible."})"), -1);
    announce(f);

    QCOMPARE(PendingNumbering::entries(f.account->settings, f.account->account), importedCounters);
    QVERIFY(f.server.account().counters.isEmpty());
    QCOMPARE(f.account->status(), importedStatus);
    QVERIFY(f.server.account().record(QStringLiteral("client"), f.uuids.value(QStringLiteral("Lambert"))));

    f.server.server().clearFaults();
    f.server.server().clearLog();
    f.account->sync();
    QCOMPARE(ensureRequests(f), (QStringList{"credit 2025 2", "invoice 2025 7"}));
    QVERIFY(PendingNumbering::entries(f.account->settings, f.account->account).isEmpty());
    QCOMPARE(f.server.account().counters, importedCounters);
}

QTEST_GUILESS_MAIN(TestLocalImportSync)
#include "tst_LocalImportSync.moc"

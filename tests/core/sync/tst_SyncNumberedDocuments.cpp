#include "SyncFixture.h"

#include "library/Library.h"

#include <QJsonDocument>

namespace {

const QString issuedNumber = QStringLiteral("F2026-0002");

// How the desk under test meets a deletion of the document.
enum class Meeting {
    pulledDeletion, // the server reports deleted the version the desk holds
    memory, // the desk deleted it and its deletion was accepted; then another version comes
    fresh, // the desk deletes it while the server already holds another version, before it pulls
    pushedDeletion, // a deletion waits here beside the version the desk holds
};

// Gives the document the number, status and buyer a validation gives it.
void number(BillingDocument& document)
{
    document.setNumber(issuedNumber);
    document.setCounter(2);
    document.setPeriod(QStringLiteral("2026"));
    document.setStatus(DocumentStatus::issued);
    document.setIssueDate(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    PartyInfo buyer;
    buyer.name = QStringLiteral("Paul Lambert");
    buyer.city = QStringLiteral("Namur");
    document.setBuyer(buyer);
}

// The version of the document that another desk sends: numbered, or the draft with other notes.
QJsonObject otherVersion(const BillingDocument& document, bool numbered)
{
    SyncPayloads::DocumentPayload payload = SyncPayloads::payload(document);
    if (numbered) {
        BillingDocument copy(DocumentKind::invoice);
        SyncPayloads::apply(copy, payload);
        number(copy);
        payload = SyncPayloads::payload(copy);
    } else {
        payload.notes = QStringLiteral("Revu sur l’autre poste");
    }
    return QJsonDocument::fromJson(*SyncCoding::encode(payload)).object();
}

bool sentAsDeleted(const FakeServer& server, const QString& uuid, qsizetype from)
{
    const QList<FakeServer::Request> pushes = server.requests("POST", QStringLiteral("/api/app/sync"));
    for (qsizetype i = from; i < pushes.size(); ++i) {
        for (const QJsonValue& envelope : pushes.at(i).json().value(QStringLiteral("records")).toArray()) {
            if (envelope[QStringLiteral("uuid")] == uuid && envelope[QStringLiteral("deleted")] == true)
                return true;
        }
    }
    return false;
}

} // namespace

class TestSyncNumberedDocuments : public QObject {
    Q_OBJECT

private slots:
    void tombstoneAgainstNumberedVersion_data();
    void tombstoneAgainstNumberedVersion();
    void deletionAndValidationInTheSameSecond_data();
    void deletionAndValidationInTheSameSecond();
};

void TestSyncNumberedDocuments::tombstoneAgainstNumberedVersion_data()
{
    QTest::addColumn<Meeting>("meeting");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("pulled deletion over a numbered version") << Meeting::pulledDeletion << true;
    QTest::newRow("pulled deletion over a draft") << Meeting::pulledDeletion << false;
    QTest::newRow("numbered version over a deletion remembered") << Meeting::memory << true;
    QTest::newRow("draft over a deletion remembered") << Meeting::memory << false;
    QTest::newRow("numbered version over a fresh deletion") << Meeting::fresh << true;
    QTest::newRow("draft over a fresh deletion") << Meeting::fresh << false;
    QTest::newRow("waiting deletion over a numbered version") << Meeting::pushedDeletion << true;
    QTest::newRow("waiting deletion over a draft") << Meeting::pushedDeletion << false;
}

// A numbered document is never taken from the account by a deletion, wherever the deletion comes from; a draft is.
void TestSyncNumberedDocuments::tombstoneAgainstNumberedVersion()
{
    QFETCH(Meeting, meeting);
    QFETCH(bool, numbered);
    SyncServer s;
    auto desk = s.side();
    const auto client = desk->client(QStringLiteral("Lambert"));
    auto document = desk->add(std::make_shared<BillingDocument>(DocumentKind::invoice));
    document->setClient(client);
    desk->sync();
    const QString uuid = document->uuid();
    const QString clientUuid = client->uuid();
    FakeServer::Account& account = s.account();
    const QJsonObject version = otherVersion(*document, numbered);
    const auto putVersion = [&] { account.putRecord(QStringLiteral("document"), uuid, version, false, clientUuid); };
    // The pushes from the moment the desk may know of the numbered version.
    qsizetype knownFrom = s.count("POST", QStringLiteral("/api/app/sync"));

    switch (meeting) {
    case Meeting::pulledDeletion:
        if (numbered)
            number(*document);
        desk->sync();
        account.putRecord(QStringLiteral("document"), uuid, {}, true);
        desk->sync();
        break;
    case Meeting::memory:
        Library::remove(document, *desk->context);
        desk->sync();
        QVERIFY(account.record(QStringLiteral("document"), uuid)->deleted);
        knownFrom = s.count("POST", QStringLiteral("/api/app/sync"));
        putVersion();
        desk->sync();
        break;
    case Meeting::fresh: {
        s.server().inject("GET", QStringLiteral("/api/app/sync"), FakeServer::Fault::hold());
        auto run = desk->engine->sync();
        QVERIFY(QTest::qWaitFor([&] { return s.server().heldCount() == 1; }, 10000));
        Library::remove(document, *desk->context);
        putVersion();
        s.server().releaseHeld();
        QVERIFY(QTest::qWaitFor([&] { return !desk->engine->isRunning(); }, 10000));
        break;
    }
    case Meeting::pushedDeletion:
        if (numbered)
            number(*document);
        desk->sync();
        desk->add(std::make_shared<PendingDeletion>(QStringLiteral("document"), uuid));
        desk->sync();
        break;
    }
    // What the run asked to send again goes with the next ones, which bring nothing else back.
    desk->sync();
    desk->sync();

    const auto held = desk->find<BillingDocument>(uuid);
    const FakeServer::StoredRecord* stored = account.record(QStringLiteral("document"), uuid);
    QVERIFY(stored);
    QCOMPARE(bool(held), numbered);
    QCOMPARE(stored->deleted, !numbered);
    QCOMPARE(desk->context->fetchCount<PendingDeletion>(), 0);
    QCOMPARE(desk->engine->unsentChanges(), QStringList());
    if (numbered) {
        QCOMPARE(held->number(), std::optional<QString>(issuedNumber));
        QCOMPARE(held->buyerInfo().name, QStringLiteral("Paul Lambert"));
        QCOMPARE(stored->payload.value(QStringLiteral("number")).toString(), issuedNumber);
        // The deletion never left this desk once the numbered version could be known here.
        QVERIFY(!sentAsDeleted(s.server(), uuid, knownFrom));
    }
}

void TestSyncNumberedDocuments::deletionAndValidationInTheSameSecond_data()
{
    QTest::addColumn<bool>("validationFirst");
    QTest::newRow("the validation reaches the account first") << true;
    QTest::newRow("the deletion reaches the account first") << false;
}

// One desk deletes a client while another validates the client's draft invoice, neither knowing of the other: the
// invoice stays issued on both desks and on the account, with its buyer as printed; the client stays deleted.
void TestSyncNumberedDocuments::deletionAndValidationInTheSameSecond()
{
    QFETCH(bool, validationFirst);
    SyncServer s;
    auto deleting = s.side();
    auto validating = s.side();
    const auto client = deleting->client(QStringLiteral("Lambert"));
    auto draft = deleting->add(std::make_shared<BillingDocument>(DocumentKind::invoice));
    draft->setClient(client);
    deleting->sync();
    validating->sync();
    const QString uuid = draft->uuid();
    const QString clientUuid = client->uuid();

    Library::remove(client, *deleting->context);
    QCOMPARE(deleting->context->fetchCount<PendingDeletion>(), 2);
    const auto toValidate = validating->find<BillingDocument>(uuid);
    QVERIFY(toValidate);
    number(*toValidate);
    if (validationFirst) {
        validating->sync();
        deleting->sync();
    } else {
        deleting->sync();
        validating->sync();
    }
    for (int round = 0; round < 3; ++round) {
        deleting->sync();
        validating->sync();
    }

    FakeServer::Account& account = s.account();
    const FakeServer::StoredRecord* stored = account.record(QStringLiteral("document"), uuid);
    QVERIFY(stored && !stored->deleted);
    QCOMPARE(stored->payload.value(QStringLiteral("number")).toString(), issuedNumber);
    QVERIFY(account.record(QStringLiteral("client"), clientUuid)->deleted);
    for (SyncSide* desk : {deleting.get(), validating.get()}) {
        const auto issued = desk->find<BillingDocument>(uuid);
        QVERIFY(issued);
        QCOMPARE(issued->number(), std::optional<QString>(issuedNumber));
        QCOMPARE(issued->status(), DocumentStatus::issued);
        QVERIFY(!issued->client());
        QCOMPARE(issued->buyerInfo().name, QStringLiteral("Paul Lambert"));
        QVERIFY(!desk->find<Client>(clientUuid));
        QCOMPARE(desk->context->fetchCount<PendingDeletion>(), 0);
        QCOMPARE(desk->engine->unsentChanges(), QStringList());
    }
    QCOMPARE(deleting->state(), validating->state());
}

QTEST_GUILESS_MAIN(TestSyncNumberedDocuments)

#include "tst_SyncNumberedDocuments.moc"

#include "SyncFixture.h"

#include "sync/SyncChangedContents.h"

#include <QJsonDocument>

namespace {

QJsonObject clientPayload(const QString& uuid, const QString& name)
{
    Client client;
    client.setUuid(uuid);
    client.setLastName(name);
    return QJsonDocument::fromJson(*SyncCoding::encode(SyncPayloads::payload(client))).object();
}

} // namespace

class TestSyncMemories : public QObject {
    Q_OBJECT

private slots:

    // What an earlier version kept in the settings moves into the library at the first start, every deletion of it:
    // none of those records comes back, however many there were.
    void deletionsKeptInTheSettingsMoveIntoTheLibrary()
    {
        SyncServer s;
        auto side = s.side();
        side->close();
        QStringList deleted;
        for (int i = 0; i < 2500; ++i)
            deleted.append(UuidText::make());
        side->settings.setValue(SyncEngine::deletedRecordsKey(side->account), deleted);
        side->open();
        QVERIFY(!side->settings.contains(SyncEngine::deletedRecordsKey(side->account)));

        // A lagging desk sends its versions of the first, a middle and the last of them.
        for (const QString& uuid : {deleted.first(), deleted.at(1250), deleted.last()})
            s.account().putRecord(QStringLiteral("client"), uuid, clientPayload(uuid, QStringLiteral("Ancien")));
        side->close();
        side->open();
        side->sync();
        QCOMPARE(side->status(), SyncEngine::Status::idle());
        QCOMPARE(side->context->fetchCount<Client>(), 0);
    }

    void changedContentsKeptInTheSettingsMoveIntoTheLibrary()
    {
        SyncServer s;
        auto side = s.side();
        side->close();
        const QString uuid = UuidText::make();
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
        const QVariantMap entry{{QStringLiteral("path"), QStringLiteral("/tmp/a.bin")},
            {QStringLiteral("digest"), QStringLiteral("ab12")}, {QStringLiteral("size"), 42},
            {QStringLiteral("modified"), modified.toMSecsSinceEpoch()}};
        side->settings.setValue(SyncEngine::changedContentsKey(side->account), QVariantMap{{uuid, entry}});
        side->open();
        QVERIFY(!side->settings.contains(SyncEngine::changedContentsKey(side->account)));
        side->close();
        side->open();
        const SyncChangedContents kept(side->context);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.find(uuid),
            std::optional(SyncChangedContent{QStringLiteral("/tmp/a.bin"), QStringLiteral("ab12"), 42, modified}));
    }

    // The deletions live in the library: a copy of it opened on another desk, with settings of its own, keeps them.
    void aLibraryCopiedToAnotherDeskKeepsItsDeletions()
    {
        SyncServer s;
        auto a = s.side();
        const auto client = a->client(QStringLiteral("Dupont"));
        const QString uuid = client->uuid();
        QVERIFY(a->context->save());
        a->sync();
        const QJsonObject before = clientPayload(uuid, QStringLiteral("Dupont"));
        s.account().putRecord(QStringLiteral("client"), uuid, {}, true);
        a->sync();
        QCOMPARE(a->context->fetchCount<Client>(), 0);
        QVERIFY(a->context->saveAndCheckpoint());
        a->close();

        auto other = s.side();
        other->close();
        QVERIFY(QFile::remove(other->folder + QStringLiteral("/Mervalon.store")));
        QVERIFY(QFile::copy(
            a->folder + QStringLiteral("/Mervalon.store"), other->folder + QStringLiteral("/Mervalon.store")));
        // A desk that edited the client before it knew sends it again.
        s.account().putRecord(QStringLiteral("client"), uuid, before);
        other->open();
        other->sync();
        QCOMPARE(other->status(), SyncEngine::Status::idle());
        QCOMPARE(other->context->fetchCount<Client>(), 0);
    }
};

QTEST_MAIN(TestSyncMemories)
#include "tst_SyncMemories.moc"

#include "SyncFixture.h"

#include "library/Library.h"
#include "sync/SyncChangedContents.h"

#include <QJsonDocument>

namespace {

QStringList clientNames(const SyncSide& side)
{
    QStringList names;
    for (const auto& client : side.context->fetch<Client>())
        names.append(client->lastName());
    names.sort();
    return names;
}

// The desk's library folder replaced by the full backup's copy.
bool putBack(const QString& backup, const QString& folder)
{
    return QDir(folder).removeRecursively() && QDir().rename(backup, folder);
}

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
        side->settings.setValue(LegacyKeys::deletedRecords(side->account), deleted);
        side->open();
        QVERIFY(!side->settings.contains(LegacyKeys::deletedRecords(side->account)));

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
        side->settings.setValue(LegacyKeys::changedContents(side->account), QVariantMap{{uuid, entry}});
        side->open();
        QVERIFY(!side->settings.contains(LegacyKeys::changedContents(side->account)));
        side->close();
        side->open();
        const SyncChangedContents kept(side->context);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.find(uuid),
            std::optional(SyncChangedContent{QStringLiteral("/tmp/a.bin"), QStringLiteral("ab12"), 42, modified}));
    }

    void aLibraryPutBackOrEmptiedCatchesUp_data()
    {
        QTest::addColumn<bool>("emptied"); // else put back from a backup taken before the other desk's changes
        QTest::addRow("put back from an earlier backup") << false;
        QTest::addRow("emptied") << true;
    }

    // The library's cursor is kept with its records: one older than what the desk had pulled, or none at all, pulls
    // what it lacks, the other desk's edits and deletions included, and keeps the change it made since.
    void aLibraryPutBackOrEmptiedCatchesUp()
    {
        QFETCH(bool, emptied);
        SyncServer s;
        auto a = s.side();
        auto b = s.side();
        const auto un = a->client(QStringLiteral("Un"));
        const auto zero = a->client(QStringLiteral("Zéro"));
        QVERIFY(a->context->save());
        a->sync();
        b->sync();
        QCOMPARE(clientNames(*b), (QStringList{QStringLiteral("Un"), QStringLiteral("Zéro")}));
        QTemporaryDir backups;
        const FileResult<QString> backup = FileStore::backup(
            backups.path(), QDateTime::currentDateTime(), FileStore::prepareBackup(*b->context), b->folder);
        QVERIFY(backup);

        a->client(QStringLiteral("Deux"));
        a->client(QStringLiteral("Trois"));
        un->setLastName(QStringLiteral("Un bis"));
        Library::remove(zero, *a->context);
        QVERIFY(a->context->save());
        a->sync();
        b->sync();
        const QStringList all{QStringLiteral("Deux"), QStringLiteral("Trois"), QStringLiteral("Un bis")};
        QCOMPARE(clientNames(*b), all);

        b->close();
        if (emptied)
            QVERIFY(QDir(b->folder).removeRecursively() && QDir().mkpath(b->folder));
        else
            QVERIFY(putBack(*backup, b->folder));
        b->open();
        b->client(QStringLiteral("Quatre"));
        QVERIFY(b->context->save());
        b->sync();
        QCOMPARE(b->status(), SyncEngine::Status::idle());
        QCOMPARE(clientNames(*b),
            (QStringList{
                QStringLiteral("Deux"), QStringLiteral("Quatre"), QStringLiteral("Trois"), QStringLiteral("Un bis")}));
        a->sync();
        QCOMPARE(b->state(), a->state());
    }

    void progressKeptInTheSettingsIsTakenOverOnce_data()
    {
        QTest::addColumn<bool>("holdsRecords");
        QTest::addColumn<qint64>("ownCursor"); // 0: none
        QTest::addColumn<qint64>("expected");
        QTest::addRow("a library of records without a cursor takes it") << true << qint64(0) << qint64(40);
        QTest::addRow("an empty library pulls from the start") << false << qint64(0) << qint64(0);
        QTest::addRow("a library's own cursor stays") << true << qint64(12) << qint64(12);
    }

    // What an earlier version kept in the settings moves into the library at the first start when the library may
    // take it, and leaves the settings in every case: a library put in its place later has only its own.
    void progressKeptInTheSettingsIsTakenOverOnce()
    {
        QFETCH(bool, holdsRecords);
        QFETCH(qint64, ownCursor);
        QFETCH(qint64, expected);
        SyncServer s;
        auto side = s.side();
        if (holdsRecords)
            side->client(QStringLiteral("Dupont"));
        if (ownCursor > 0)
            SyncProgress(side->context).setCursor(ownCursor);
        QVERIFY(side->context->save());
        side->close();
        const QDateTime last(QDate(2026, 5, 4), QTime(10, 20));
        side->settings.setValue(LegacyKeys::cursor(side->account), 40);
        side->settings.setValue(LegacyKeys::lastSync(side->account), last);

        side->open();
        QVERIFY(!side->settings.contains(LegacyKeys::cursor(side->account)));
        QVERIFY(!side->settings.contains(LegacyKeys::lastSync(side->account)));
        QCOMPARE(side->engine->cursor(), expected);
        QCOMPARE(side->engine->lastSync(), expected == 40 ? std::optional(last) : std::nullopt);
        side->close();
        side->open();
        QCOMPARE(side->engine->cursor(), expected);

        // Emptied after the move: nothing in the settings hands it a cursor any more.
        side->close();
        QVERIFY(QDir(side->folder).removeRecursively() && QDir().mkpath(side->folder));
        side->open();
        side->client(QStringLiteral("Martin"));
        QVERIFY(side->context->save());
        side->close();
        side->open();
        QCOMPARE(side->engine->cursor(), 0);
    }

    // The end of the last complete run is the library's too: it comes back with the library, not with the settings.
    void theLastSyncIsKeptInTheLibrary()
    {
        SyncServer s;
        auto side = s.side();
        QVERIFY(!side->engine->lastSync());
        side->sync();
        const std::optional<QDateTime> last = side->engine->lastSync();
        QVERIFY(last);
        QVERIFY(!side->settings.contains(LegacyKeys::lastSync(side->account)));
        side->close();
        side->open();
        QCOMPARE(side->engine->lastSync()->toMSecsSinceEpoch(), last->toMSecsSinceEpoch());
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

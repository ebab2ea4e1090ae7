#include "FaultyDisk.h"
#include "TestStore.h"
#include "model/Client.h"
#include "model/ModelContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString set = QStringLiteral("notes");

// The entries of the set as the store holds them once reopened.
StoreMemory::Set reopened(const QString& folder)
{
    auto context = TestStore::open(folder);
    return context ? context->memory(set) : StoreMemory::Set();
}

} // namespace

class TestLibraryMemory : public QObject {
    Q_OBJECT

    static QStringList clientNames(ModelContext& context)
    {
        QStringList names;
        for (const auto& client : context.fetch<Client>())
            names.append(client->lastName());
        return names;
    }

private slots:
    void initTestCase() { FaultyDisk::install(); }
    void cleanup() { FaultyDisk::disarm(); }

    void entriesComeBackAsLastSaved_data()
    {
        QTest::addColumn<QStringList>("steps"); // "put key value", "remove key", "save"
        QTest::addColumn<StoreMemory::Set>("expected");
        QTest::addRow("put") << QStringList{QStringLiteral("put a 1")} << StoreMemory::Set{{"a", "1"}};
        QTest::addRow("empty value") << QStringList{QStringLiteral("put a")} << StoreMemory::Set{{"a", ""}};
        QTest::addRow("put over") << QStringList{QStringLiteral("put a 1"), QStringLiteral("save"),
            QStringLiteral("put a 2")}
                                  << StoreMemory::Set{{"a", "2"}};
        QTest::addRow("removed before a save") << QStringList{QStringLiteral("put a 1"), QStringLiteral("put b 2"),
            QStringLiteral("remove a")} << StoreMemory::Set{{"b", "2"}};
        QTest::addRow("removed after a save") << QStringList{QStringLiteral("put a 1"), QStringLiteral("save"),
            QStringLiteral("remove a")} << StoreMemory::Set();
        QTest::addRow("put back after removal") << QStringList{QStringLiteral("put a 1"), QStringLiteral("save"),
            QStringLiteral("remove a"), QStringLiteral("put a 3")}
                                                << StoreMemory::Set{{"a", "3"}};
    }

    void entriesComeBackAsLastSaved()
    {
        QFETCH(QStringList, steps);
        QFETCH(StoreMemory::Set, expected);
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            for (const QString& step : steps) {
                const QStringList words = step.split(u' ');
                if (words.first() == QStringLiteral("put"))
                    context->remember(set, words.at(1), words.value(2).toUtf8());
                else if (words.first() == QStringLiteral("remove"))
                    context->forget(set, words.at(1));
                else
                    QVERIFY(context->save());
            }
            QCOMPARE(context->memory(set), expected);
            QCOMPARE(context->hasChanges(), true);
            QVERIFY(context->save());
            QVERIFY(context->memory(QStringLiteral("other")).isEmpty());
        }
        QCOMPARE(reopened(dir.path()), expected);
    }

    // The memory speaks of the records saved with it: a failed save keeps neither, and the next one writes both.
    void entriesAreWrittenWithTheRecordsOrNotAtAll()
    {
        QTemporaryDir dir;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 200, "the save never succeeded");
            auto context = TestStore::open(dir.path());
            const QString key = QStringLiteral("key %1").arg(n);
            auto client = std::make_shared<Client>();
            client->setLastName(key);
            context->insert(client);
            context->remember(set, key, QByteArray("value"));

            FaultyDisk::failFromWrite(n);
            const bool saved = bool(context->save());
            const bool refused = FaultyDisk::hasFailed();
            FaultyDisk::disarm();
            QCOMPARE(saved, !refused);
            if (saved)
                break;
            {
                auto reader = TestStore::open(dir.path());
                QVERIFY(!reader->memory(set).contains(key));
                QVERIFY(!clientNames(*reader).contains(key));
            }
            QVERIFY(context->save());
            context.reset();
            auto after = TestStore::open(dir.path());
            QCOMPARE(after->memory(set).value(key), QByteArray("value"));
            QVERIFY(clientNames(*after).contains(key));
        }
    }

    // A store made before the memory had a table of its own takes one when it opens.
    void aStoreWithoutMemoryGetsOne()
    {
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            context->insert(std::make_shared<Client>());
            QVERIFY(context->save());
        }
        const QString path = QDir(dir.path()).filePath(ModelContext::storeFileName);
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("DROP TABLE \"Memory\"")), QString());
        {
            auto context = TestStore::open(dir.path());
            QVERIFY(context);
            QCOMPARE(context->fetchCount<Client>(), 1);
            QVERIFY(context->memory(set).isEmpty());
            context->remember(set, QStringLiteral("a"), QByteArray("1"));
            QVERIFY(context->save());
        }
        QCOMPARE(reopened(dir.path()), (StoreMemory::Set{{"a", "1"}}));
        QCOMPARE(TestStore::integrity(path), QStringLiteral("ok"));
    }

    // A store whose memory was kept by set and key keeps its entries, and takes changes to them afterwards.
    void entriesKeptByKeyStay()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(ModelContext::storeFileName);
        QVERIFY(TestStore::open(dir.path()));
        const QString tables = QStringLiteral("SELECT group_concat(name, ' ') FROM sqlite_schema WHERE type = 'table'");
        const QString fresh = TestStore::sqlite(path, tables);
        QCOMPARE(TestStore::sqlite(path,
                     QStringLiteral("DROP TABLE \"Memory\"; CREATE TABLE \"Memory\" (\"set\" TEXT NOT NULL, \"key\" "
                                    "TEXT NOT NULL, \"value\" BLOB NOT NULL, PRIMARY KEY (\"set\", \"key\")) WITHOUT "
                                    "ROWID; INSERT INTO \"Memory\" VALUES ('notes', 'a', X'31'), ('notes', 'b', X''), "
                                    "('other', 'a', X'32')")),
            QString());
        {
            auto context = TestStore::open(dir.path());
            QVERIFY(context);
            QCOMPARE(context->memory(set), (StoreMemory::Set{{"a", "1"}, {"b", ""}}));
            QCOMPARE(context->memory(QStringLiteral("other")), (StoreMemory::Set{{"a", "2"}}));
            QCOMPARE(context->hasChanges(), false);
            context->forget(set, QStringLiteral("a"));
            context->remember(set, QStringLiteral("b"), QByteArray("3"));
            context->remember(set, QStringLiteral("c"), QByteArray("4"));
            QVERIFY(context->save());
        }
        QCOMPARE(reopened(dir.path()), (StoreMemory::Set{{"b", "3"}, {"c", "4"}}));
        QCOMPARE(TestStore::sqlite(path, tables), fresh);
        QCOMPARE(TestStore::integrity(path), QStringLiteral("ok"));
    }

    // An entry found twice in the file keeps its later value, and once forgotten does not come back.
    void anEntryFoundTwiceIsForgottenWhole()
    {
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            context->remember(set, QStringLiteral("a"), QByteArray("1"));
            QVERIFY(context->save());
        }
        const QString path = QDir(dir.path()).filePath(ModelContext::storeFileName);
        QCOMPARE(
            TestStore::sqlite(path,
                QStringLiteral("INSERT INTO \"Memory\" (\"set\", \"key\", \"value\") VALUES ('notes', 'a', X'32')")),
            QString());
        {
            auto context = TestStore::open(dir.path());
            QCOMPARE(context->memory(set), (StoreMemory::Set{{"a", "2"}}));
            context->forget(set, QStringLiteral("a"));
            QVERIFY(context->save());
        }
        QCOMPARE(reopened(dir.path()), StoreMemory::Set());
    }
};

QTEST_MAIN(TestLibraryMemory)
#include "tst_LibraryMemory.moc"

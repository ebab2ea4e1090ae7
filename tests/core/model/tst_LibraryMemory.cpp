/*
 * Checks the memory of a store, meaning named sets of keys and byte values that are saved in the
 * same file as the records. Most tests follow one path: open a store in a temporary folder, change
 * it with remember and forget, save, let the context go, then open it again and compare. Several
 * edit the file with raw SQL between two openings, to give it a layout or rows that the store
 * would not write itself. FaultyDisk makes writes fail on demand; it is shared by the whole run,
 * so it is disarmed after each test.
 */
#include "FaultyDisk.h"
#include "TestStore.h"
#include "model/Client.h"
#include "model/ModelContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The raw SQL below spells this name out as 'notes', so the two must change together.
const QString set = QStringLiteral("notes");

// The entries of the set as the store holds them once reopened.
StoreMemory::Set reopened(const QString& folder)
{
    // The context lives only inside this function, so the store is closed again on return. A store
    // that does not open gives an empty set.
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
    // Qt Test calls these two by name: initTestCase once before the first test, cleanup after
    // every test function and data row. A fault left armed by a failed check therefore cannot
    // reach the next test.
    void initTestCase() { FaultyDisk::install(); }
    void cleanup() { FaultyDisk::disarm(); }

    void entriesComeBackAsLastSaved_data()
    {
        // A step is split at spaces, so keys and values in these rows cannot contain any.
        QTest::addColumn<QStringList>("steps"); // "put key value", "remove key", "save"
        QTest::addColumn<StoreMemory::Set>("expected");
        QTest::addRow("put") << QStringList{QStringLiteral("put a 1")} << StoreMemory::Set{{"a", "1"}};
        // The step has no third word; words.value(2) then gives an empty text, where at(2) would
        // be out of range. An empty value must stay an entry and not count as a removal.
        QTest::addRow("empty value") << QStringList{QStringLiteral("put a")} << StoreMemory::Set{{"a", ""}};
        QTest::addRow("put over") << QStringList{QStringLiteral("put a 1"), QStringLiteral("save"),
            QStringLiteral("put a 2")}
                                  << StoreMemory::Set{{"a", "2"}};
        QTest::addRow("removed before a save") << QStringList{QStringLiteral("put a 1"), QStringLiteral("put b 2"),
            QStringLiteral("remove a")} << StoreMemory::Set{{"b", "2"}};
        // The entry is already in the file here, so the second save has to delete its row; in the
        // row above, the entry goes before any save.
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
            // The inner block ends the life of this context before the store is reopened, so the
            // last comparison reads what reached the file.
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
            // The memory already shows changes that are not saved yet.
            QCOMPARE(context->memory(set), expected);
            // This holds because the last step of every row is a put or a remove; a row ending in
            // "save" would fail here.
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
        // Round n makes the save fail from its nth write on, so each point at which a save can be
        // cut short gets its turn. The loop ends with the first save that completes before
        // reaching write n; the limit of 200 stops a save that never does.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 200, "the save never succeeded");
            auto context = TestStore::open(dir.path());
            // A key of its own for each round keeps entries written by earlier rounds from hiding
            // a loss, since all rounds use the same folder.
            const QString key = QStringLiteral("key %1").arg(n);
            auto client = std::make_shared<Client>();
            client->setLastName(key);
            context->insert(client);
            context->remember(set, key, QByteArray("value"));

            // The fault is armed after the opening and the edits, so that it strikes the save.
            FaultyDisk::failFromWrite(n);
            const bool saved = bool(context->save());
            const bool refused = FaultyDisk::hasFailed();
            FaultyDisk::disarm();
            // The save must report failure exactly when a write was refused: neither a false
            // success nor an error without cause.
            QCOMPARE(saved, !refused);
            if (saved)
                break;
            {
                // A second context reads the file while the first still holds its unsaved edits.
                // Finding the key or the client here would mean that half a save was kept.
                auto reader = TestStore::open(dir.path());
                QVERIFY(!reader->memory(set).contains(key));
                QVERIFY(!clientNames(*reader).contains(key));
            }
            // Saving again with the same context, without repeating the edits, proves that the
            // failed save did not drop them.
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
            // The client saved before the table was dropped is still there, so adding the table
            // leaves the records alone.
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
        // Opened and closed at once, just to create the file with its current tables.
        QVERIFY(TestStore::open(dir.path()));
        const QString tables = QStringLiteral("SELECT group_concat(name, ' ') FROM sqlite_schema WHERE type = 'table'");
        // Kept to compare with the list at the end: a helper table left behind by the conversion,
        // or one lost, would change it.
        const QString fresh = TestStore::sqlite(path, tables);
        // This layout has no id column: set and key together are the primary key, and WITHOUT
        // ROWID means that SQLite numbers no rows. X'31' is the byte of the text "1", and X'' is
        // an empty value that must survive.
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
            // Converting the table while opening does not count as an unsaved edit of the user.
            QCOMPARE(context->hasChanges(), false);
            // One removal, one replacement and one addition, so each kind of change is written to
            // the converted table.
            context->forget(set, QStringLiteral("a"));
            context->remember(set, QStringLiteral("b"), QByteArray("3"));
            context->remember(set, QStringLiteral("c"), QByteArray("4"));
            QVERIFY(context->save());
        }
        QCOMPARE(reopened(dir.path()), (StoreMemory::Set{{"b", "3"}, {"c", "4"}}));
        QCOMPARE(TestStore::sqlite(path, tables), fresh);
        QCOMPARE(TestStore::integrity(path), QStringLiteral("ok"));
    }

    void aMemoryThatCannotBeWrittenIsRefusedAtOpen_data()
    {
        QTest::addColumn<QString>("change"); // run on the saved store
        QTest::addColumn<QString>("found"); // what the refusal names; empty: the store opens and saves
        const QString columns = QStringLiteral("\"set\" TEXT NOT NULL, \"key\" TEXT NOT NULL, \"value\" BLOB NOT NULL");
        // The view offers the same columns as the table, so reading it would work, but SQLite does
        // not let rows be inserted into a plain view.
        QTest::addRow("a view") << QStringLiteral(
            "DROP TABLE \"Memory\"; CREATE VIEW \"Memory\" AS SELECT 1 AS \"id\", 'notes' AS \"set\", 'a' AS \"key\", "
            "X'31' AS \"value\"")
                                << QStringLiteral("view");
        // RAISE(IGNORE) skips the insert without an error, so a save would seem to succeed while
        // storing nothing.
        QTest::addRow("a trigger that drops inserts") << QStringLiteral(
            "CREATE TRIGGER \"drop_inserts\" BEFORE INSERT ON \"Memory\" BEGIN SELECT RAISE(IGNORE); "
            "END") << QStringLiteral("trigger drop_inserts");
        QTest::addRow("a trigger that writes elsewhere")
            << QStringLiteral("CREATE TABLE \"Log\" (\"id\" INTEGER); CREATE TRIGGER \"log\" AFTER UPDATE ON "
                              "\"Memory\" BEGIN INSERT INTO \"Log\" VALUES (1); END")
            << QStringLiteral("trigger log");
        // An insert that does not name "extra" would break its NOT NULL rule, as the column has no
        // default.
        QTest::addRow("an extra required column")
            << QStringLiteral("DROP TABLE \"Memory\"; CREATE TABLE \"Memory\" (\"id\" INTEGER PRIMARY KEY, %1, "
                              "\"extra\" TEXT NOT NULL)")
                   .arg(columns)
            << QStringLiteral("\"extra\" NOT NULL");
        // Only an INTEGER PRIMARY KEY column stands for the row number in SQLite; a plain INTEGER
        // column stays empty unless it is given a value.
        QTest::addRow("rows not numbered by their id")
            << QStringLiteral("DROP TABLE \"Memory\"; CREATE TABLE \"Memory\" (\"id\" INTEGER, %1)").arg(columns)
            << QStringLiteral("\"id\" PRIMARY KEY");
        QTest::addRow("a row numbered below one")
            << QStringLiteral("INSERT INTO \"Memory\" VALUES (-4, 'notes', 'b', X'32')") << QStringLiteral("id -4");
        // What a save leaves alone may be there.
        QTest::addRow("an extra column that may stay empty")
            << QStringLiteral("ALTER TABLE \"Memory\" ADD COLUMN \"note\" TEXT") << QString();
        // The default fills the column when an insert leaves it out, so NOT NULL does no harm
        // here.
        QTest::addRow("an extra required column with a default")
            << QStringLiteral("ALTER TABLE \"Memory\" ADD COLUMN \"kept\" INTEGER NOT NULL DEFAULT 0") << QString();
    }

    // A store edited by another tool whose memory no save could write is refused as it opens, naming what is wrong,
    // rather than failing every later save of the user's edits; the file stays as it was.
    void aMemoryThatCannotBeWrittenIsRefusedAtOpen()
    {
        QFETCH(QString, change);
        QFETCH(QString, found);
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            context->insert(std::make_shared<Client>());
            context->remember(set, QStringLiteral("a"), QByteArray("1"));
            QVERIFY(context->save());
        }
        const QString path = QDir(dir.path()).filePath(ModelContext::storeFileName);
        QCOMPARE(TestStore::sqlite(path, change), QString());
        // Read after the change, so that the last check compares the refused file with its edited
        // state.
        const QString schema
            = TestStore::sqlite(path, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_schema"));
        if (found.isEmpty()) {
            {
                auto context = TestStore::open(dir.path());
                QVERIFY(context);
                context->remember(set, QStringLiteral("b"), QByteArray("2"));
                // A record is saved along with the entry, since both go through the same save.
                context->insert(std::make_shared<Client>());
                QVERIFY(context->save());
            }
            QCOMPARE(reopened(dir.path()), (StoreMemory::Set{{"a", "1"}, {"b", "2"}}));
            return;
        }
        // ModelContext::open is called directly because the code and the message of its error are
        // examined.
        const auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), StoreError::Code::damaged);
        // The message is compared whole, with the found column put in after the table name, as in
        // "Memory" view.
        QCOMPARE(opened.error().message(),
            QStringLiteral("Le fichier de la bibliothèque est endommagé (\"Memory\" %1).").arg(found));
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_schema")), schema);
    }

    // Rows are numbered after the largest one; past the largest number a row can hold, a new entry takes a free one
    // instead of wrapping onto a number no store may hold.
    void aNewEntryAfterTheLargestRowNumberTakesAFreeOne()
    {
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            context->remember(set, QStringLiteral("a"), QByteArray("1"));
            QVERIFY(context->save());
        }
        const QString path = QDir(dir.path()).filePath(ModelContext::storeFileName);
        // The only row moves from its number to 2, which leaves 1 free, and "z" takes the largest
        // signed 64-bit number, so counting on from the largest is impossible.
        QCOMPARE(TestStore::sqlite(path,
                     QStringLiteral("UPDATE \"Memory\" SET \"id\" = 2; INSERT INTO \"Memory\" VALUES "
                                    "(9223372036854775807, 'notes', 'z', X'39')")),
            QString());
        {
            auto context = TestStore::open(dir.path());
            QVERIFY(context);
            context->remember(set, QStringLiteral("b"), QByteArray("2"));
            context->remember(set, QStringLiteral("c"), QByteArray("3"));
            // This entry exists already, so its value changes in place and its row keeps the
            // largest number.
            context->remember(set, QStringLiteral("z"), QByteArray("10"));
            QVERIFY(context->save());
        }
        QCOMPARE(reopened(dir.path()), (StoreMemory::Set{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"z", "10"}}));
        // The two new entries fill 1 and 3, the free numbers around 2. Which of them gets which
        // number is not checked.
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("SELECT group_concat(\"id\", ' ') FROM \"Memory\"")),
            QStringLiteral("1 2 3 9223372036854775807"));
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
        // No id is given, so SQLite numbers this row after the largest one. It becomes the later
        // of two rows for the same key, which the table allows.
        QCOMPARE(
            TestStore::sqlite(path,
                QStringLiteral("INSERT INTO \"Memory\" (\"set\", \"key\", \"value\") VALUES ('notes', 'a', X'32')")),
            QString());
        {
            auto context = TestStore::open(dir.path());
            QCOMPARE(context->memory(set), (StoreMemory::Set{{"a", "2"}}));
            // Both rows have to go: deleting just the one whose value was shown would bring "1"
            // back at the next opening.
            context->forget(set, QStringLiteral("a"));
            QVERIFY(context->save());
        }
        QCOMPARE(reopened(dir.path()), StoreMemory::Set());
    }
};

QTEST_MAIN(TestLibraryMemory)
#include "tst_LibraryMemory.moc"

#include "TestStore.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "platform/Text.h"
#include "queries/RecordKeyCache.h"
#include "queries/RecordKeySlots.h"

#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

// Enough clients for the keys they leave behind, once renamed, to be worth moving together.
constexpr int clientCount = 3000;

QString nameOf(int i, const QString& prefix)
{
    return QStringLiteral("%1 Dubois-Lefèvre de la Rivière %2").arg(prefix).arg(i);
}

std::string folded(const QString& text)
{
    return Text::folded(text).toStdString();
}

QByteArray sortKeyOf(int i)
{
    return QByteArray::number(i).rightJustified(12, '0');
}

// What a lease was given to read, and copies of the bytes as they were read.
struct Read {
    std::vector<std::string_view> views;
    std::vector<std::string> copies;

    void add(std::string_view view)
    {
        views.push_back(view);
        copies.emplace_back(view);
    }
};

// The records as a block is made of them.
std::vector<const Record*> blockRecords(const std::vector<std::shared_ptr<Record>>& records)
{
    std::vector<const Record*> made;
    for (const auto& record : records)
        made.push_back(record.get());
    return made;
}

enum class Meanwhile { renamed, deleted, blockMadeAgain, contextClosed };

} // namespace

class tst_RecordKeyCache : public QObject {
    Q_OBJECT

private slots:
    // Views read under a lease still read the bytes they were given while the cache lets go of them or moves them
    // together (the records renamed, deleted, the block made again, the cache gone with its context).
    void viewsLastAsLongAsTheirLease_data()
    {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::newRow("records renamed") << Meanwhile::renamed;
        QTest::newRow("records deleted") << Meanwhile::deleted;
        QTest::newRow("block made again") << Meanwhile::blockMadeAgain;
        QTest::newRow("context closed") << Meanwhile::contextClosed;
    }

    void viewsLastAsLongAsTheirLease()
    {
        QFETCH(Meanwhile, meanwhile);
        QTemporaryDir folder;
        std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
        QVERIFY(context);
        std::vector<std::shared_ptr<Record>> clients;
        for (int i = 0; i < clientCount; ++i) {
            auto client = std::make_shared<Client>();
            client->setLastName(nameOf(i, QStringLiteral("Éloïse")));
            context->insert(client);
            clients.push_back(client);
        }
        RecordKeyCache& cache = RecordKeyCache::of(*context, QStringLiteral("test"), RecordType::client, {});
        const auto text = [](const Record& r, QString& into) { into += static_cast<const Client&>(r).lastName(); };
        cache.block().make([records = blockRecords(clients)] { return records; }, text, 256);
        cache.awaitSearchKeys();

        Read read;
        {
            const KeyLease lease = cache.lease();
            RecordKeySlots& kept = cache.recordSlots();
            size_t cursor = 0;
            for (int i = 0; i < clientCount; ++i) {
                const Record& client = *clients[size_t(i)];
                const quint32 slot = kept.slotOf(client);
                kept.keepSearchKeys(slot, static_cast<const Client&>(client).lastName(), false);
                kept.keepSortKey(slot, sortKeyOf(i));
                read.add(kept.searchKeys(slot, lease).search);
                const QByteArrayView sortKey = kept.sortKey(slot, lease);
                read.add(std::string_view(sortKey.data(), size_t(sortKey.size())));
                const SearchTextBlock::Found inBlock = cache.block().text(client, cursor, lease);
                QCOMPARE(inBlock.status, SearchTextBlock::Found::ready);
                read.add(inBlock.text);
            }
            QCOMPARE(read.copies.front(), folded(nameOf(0, QStringLiteral("Éloïse"))));

            switch (meanwhile) {
            case Meanwhile::renamed:
                for (const auto& client : clients)
                    static_cast<Client&>(*client).setLastName(
                        nameOf(int(&client - clients.data()), QStringLiteral("Zoë")));
                // New keys may take the room that the old ones would have left.
                for (int i = 0; i < clientCount; ++i) {
                    const auto& client = static_cast<const Client&>(*clients[size_t(i)]);
                    kept.keepSearchKeys(kept.slotOf(client), client.lastName(), true);
                    kept.keepSortKey(kept.slotOf(client), sortKeyOf(clientCount - i));
                }
                break;
            case Meanwhile::deleted:
                for (const auto& client : clients)
                    context->remove(client);
                break;
            case Meanwhile::blockMadeAgain:
                cache.block().make(
                    [records = blockRecords({clients.begin(), clients.begin() + 10})] { return records; }, text, 4);
                cache.awaitSearchKeys();
                break;
            case Meanwhile::contextClosed:
                clients.clear();
                context.reset();
                break;
            }
            for (size_t i = 0; i < read.views.size(); ++i)
                QCOMPARE(std::string(read.views[i]), read.copies[i]);
        }

        // Once the lease is let go, the keys kept read as they should, wherever they were moved to.
        if (meanwhile == Meanwhile::renamed) {
            const KeyLease lease = cache.lease();
            for (int i = 0; i < clientCount; ++i) {
                const std::optional<RecordKeySlots::SearchView> keys
                    = cache.recordSlots().searchKeys(*clients[size_t(i)], lease);
                QVERIFY(keys);
                QCOMPARE(std::string(keys->search), folded(nameOf(i, QStringLiteral("Zoë"))));
                QCOMPARE(std::string(keys->compact),
                    Text::compact(Text::folded(nameOf(i, QStringLiteral("Zoë")))).toStdString());
            }
        }
    }

    // Records given the slots of their places are found by them however far the hashing of those slots went: each
    // keeps its slot and keys, a record gone hands its slot on, a new one gets a slot of its own.
    void slotsPlacedInOrderFoundByTheirRecords_data()
    {
        QTest::addColumn<int>("hashedFirst");
        QTest::newRow("none hashed") << 0;
        QTest::newRow("some hashed") << 300;
        QTest::newRow("all hashed") << 1000;
    }

    void slotsPlacedInOrderFoundByTheirRecords()
    {
        QFETCH(int, hashedFirst);
        const auto keeper = std::make_shared<KeyLease::Keeper>();
        RecordKeySlots kept(keeper);
        std::vector<std::shared_ptr<Record>> clients;
        for (int i = 0; i < 1000; ++i) {
            auto client = std::make_shared<Client>();
            client->setLastName(nameOf(i, QStringLiteral("Éloïse")));
            clients.push_back(client);
        }
        QVERIFY(kept.placeInOrder(clients, true));
        QVERIFY(!kept.placeInOrder(clients, true));
        for (int hashed = 0; hashed < hashedFirst; hashed += 100)
            QCOMPARE(kept.hashSome(100), hashed + 100 < 1000);
        for (quint32 i = 0; i < 1000; ++i) {
            QCOMPARE(kept.slotOf(*clients[i], i), i);
            kept.keepSearchKeys(i, nameOf(int(i), QStringLiteral("Éloïse")), false);
            kept.keepSortKey(i, sortKeyOf(int(i)));
        }

        // Records in the part hashed first when some is.
        kept.forget(*clients[50]);
        kept.remove(*clients[60]);
        const auto added = std::make_shared<Client>();
        QCOMPARE(kept.slotOf(*added), 60u);
        const auto another = std::make_shared<Client>();
        QCOMPARE(kept.slotOf(*another), 1000u);
        QCOMPARE(kept.slotOf(*added), 60u);

        const KeyLease lease(keeper);
        for (quint32 i = 0; i < 1000; ++i) {
            if (i == 60)
                continue;
            QCOMPARE(kept.slotOf(*clients[i]), i);
            const auto keys = kept.searchKeys(*clients[i], lease);
            QCOMPARE(bool(keys), i != 50);
            QCOMPARE(kept.hasSortKey(i), i != 50);
            if (i != 50) {
                QCOMPARE(std::string(keys->search), folded(nameOf(int(i), QStringLiteral("Éloïse"))));
                QCOMPARE(kept.sortKey(i, lease), QByteArrayView(sortKeyOf(int(i))));
            }
        }
        QVERIFY(!kept.searchKeys(*clients[60], lease));
        QVERIFY(!kept.hasSortKey(60));
        QVERIFY(!kept.hashSome(100));
    }
};

QTEST_MAIN(tst_RecordKeyCache)
#include "tst_RecordKeyCache.moc"

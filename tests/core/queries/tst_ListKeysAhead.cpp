#include "TestStore.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/BackgroundWork.h"
#include "platform/CollationKeys.h"
#include "platform/Text.h"
#include "queries/ClientList.h"
#include "queries/RecordKeyCache.h"
#include "queries/RecordKeySlots.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {

// Enough clients, each with a car, for the keys to be made in several pieces at once.
struct Workshop {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    QList<std::shared_ptr<Client>> clients;

    Workshop()
    {
        static const QStringList names{QStringLiteral("Émile"), QStringLiteral("dubois"), QStringLiteral("Zoë"),
            QStringLiteral("Dupont"), QStringLiteral("élise"), QStringLiteral("Van Damme")};
        for (int i = 0; i < 2500; ++i) {
            auto client = std::make_shared<Client>();
            client->setLastName(names.at(i % names.size()) + QString::number(2500 - i));
            client->setFirstName(names.at((i / 7) % names.size()));
            context->insert(client);
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->setBrand(names.at((i / 3) % names.size()));
            vehicle->setModel(QString::number(i % 97));
            vehicle->setPlate(QStringLiteral("%1-ABC-%2").arg(i % 9).arg(i, 3, 10, QLatin1Char('0')));
            client->appendVehicle(vehicle);
            clients << client;
        }
    }

    // A few changes of every kind: renamed records, a vehicle a client's text reads, a deletion, a new record.
    void change()
    {
        clients[3]->setLastName(QStringLiteral("Aaron"));
        clients[1200]->setFirstName(QStringLiteral("Zébulon"));
        clients[40]->vehicles().first()->setPlate(QStringLiteral("NEW-PLATE-1"));
        clients[41]->vehicles().first()->setBrand(QStringLiteral("Alpine"));
        context->remove(clients[7]);
        auto added = std::make_shared<Client>();
        added->setLastName(QStringLiteral("Abeloos"));
        context->insert(added);
    }
};

// The list's rows as uuids, and what they should be: the live records of the type ordered and searched by the
// list's own rules, straight from the records.
template <class T> QStringList rows(const RecordListModel& list)
{
    QStringList uuids;
    for (int row = 0; row < list.rowCount(); ++row)
        uuids << list.at<T>(row)->uuid();
    return uuids;
}

QStringList expectedClients(const ModelContext& context, const QString& query)
{
    auto all = context.fetch<Client>();
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return ClientList::lessThan(*a, *b); });
    QStringList uuids;
    for (const auto& client : all) {
        if (client->matches(query))
            uuids << client->uuid();
    }
    return uuids;
}

QStringList expectedVehicles(const ModelContext& context, const QString& query)
{
    auto all = context.fetch<Vehicle>();
    const CollationKeys keys;
    std::stable_sort(all.begin(), all.end(),
        [&keys](const auto& a, const auto& b) { return keys.of(a->displayName()) < keys.of(b->displayName()); });
    const QString folded = Text::folded(query);
    QStringList uuids;
    for (const auto& vehicle : all) {
        const QString text = Text::folded(VehicleList::searchText(*vehicle));
        if (query.isEmpty() || text.contains(folded) || Text::compact(text).contains(Text::compact(folded)))
            uuids << vehicle->uuid();
    }
    return uuids;
}

} // namespace

class TestListKeysAhead : public QObject {
    Q_OBJECT

private slots:
    void orderAndSearch_data()
    {
        QTest::addColumn<bool>("finishedFirst");
        QTest::addColumn<bool>("workMeanwhile");
        QTest::newRow("changes while the keys are made") << false << false;
        QTest::newRow("changes after the keys were made") << true << false;
        QTest::newRow("other work on this thread while the texts are read") << false << true;
    }

    // The lists made over keys made ahead keep the order and the search of keys made on demand, whether records
    // changed while the workers were at it or after they were done, and for records added since.
    void orderAndSearch()
    {
        QFETCH(bool, finishedFirst);
        QFETCH(bool, workMeanwhile);
        Workshop w;
        QVERIFY(w.context);
        QThread* meanwhileOn = nullptr;
        qsizetype vehiclesSeen = 0;
        std::function<void()> meanwhile;
        if (workMeanwhile) {
            meanwhile = [&] {
                meanwhileOn = QThread::currentThread();
                vehiclesSeen = w.context->fetchCount<Vehicle>();
            };
        }
        RecordListModel::makeKeysAhead(*w.context, {ClientList::setup(), VehicleList::setup()}, meanwhile);
        if (workMeanwhile) {
            QCOMPARE(meanwhileOn, QThread::currentThread());
            QCOMPARE(vehiclesSeen, w.context->fetchCount<Vehicle>());
            QVERIFY(vehiclesSeen > 0);
        }
        if (finishedFirst) {
            // The workers are done before anything changes.
            QThreadPool::globalInstance()->waitForDone();
        }
        w.change();
        QCoreApplication::processEvents();

        const auto clients = ClientList::makeModel(*w.context);
        QCOMPARE(rows<Client>(*clients), expectedClients(*w.context, QString()));
        for (const QString& query : {QStringLiteral("new-plate"), QStringLiteral("abc-0"), QStringLiteral("ZEBULON"),
                 QStringLiteral("alpine"), QStringLiteral("emile1")}) {
            clients->setQuery(query);
            QVERIFY2(clients->rowCount() > 0, qPrintable(query));
            QCOMPARE(rows<Client>(*clients), expectedClients(*w.context, query));
        }

        const auto vehicles = VehicleList::makeModel(*w.context);
        QCOMPARE(rows<Vehicle>(*vehicles), expectedVehicles(*w.context, QString()));
        for (const QString& query : {QStringLiteral("newplate1"), QStringLiteral("alpine"), QStringLiteral("zoe 4")}) {
            vehicles->setQuery(query);
            QVERIFY2(vehicles->rowCount() > 0, qPrintable(query));
            QCOMPARE(rows<Vehicle>(*vehicles), expectedVehicles(*w.context, query));
        }

        // A change after the lists were made still reaches them.
        w.clients[0]->setLastName(QStringLiteral("Aardvark"));
        QCoreApplication::processEvents();
        clients->setQuery(QString());
        QCOMPARE(rows<Client>(*clients).first(), w.clients[0]->uuid());
    }

    // A list made while workers are still at its keys does not wait for them (they give way to this thread): it makes
    // the keys it needs itself, and the keys those workers bring later are taken in without undoing changes made
    // meanwhile.
    void listsNeverWaitForAWorker()
    {
        Workshop w;
        QVERIFY(w.context);
        QThread* window = QThread::currentThread();
        QSemaphore held;
        QSemaphore gate;
        std::atomic<bool> gateTimedOut = false;
        RecordListModel::Setup setup = ClientList::setup();
        setup.sortKeyMaker = [real = setup.sortKeyMaker, window, &held, &gate, &gateTimedOut] {
            return [key = real(), window, &held, &gate, &gateTimedOut](const QStringList& texts) {
                // Held until released, or for 20 s at most in all if this thread waits for them.
                if (QThread::currentThread() != window && !gateTimedOut) {
                    held.release();
                    if (!gate.tryAcquire(1, 20000))
                        gateTimedOut = true;
                }
                return key(texts);
            };
        };
        RecordListModel::makeKeysAhead(*w.context, {setup, VehicleList::setup()});
        QVERIFY(held.tryAcquire(1, 10000));

        RecordListModel clients(*w.context, setup);
        QCOMPARE(rows<Client>(clients), expectedClients(*w.context, QString()));
        clients.setQuery(QStringLiteral("dubois"));
        QCOMPARE(rows<Client>(clients), expectedClients(*w.context, QStringLiteral("dubois")));
        QVERIFY(!gateTimedOut);

        w.change();
        QCoreApplication::processEvents();
        gate.release(1 << 20);
        BackgroundWork::pool().waitForDone();
        QVERIFY(!gateTimedOut);
        const auto again = std::make_unique<RecordListModel>(*w.context, setup);
        QCOMPARE(rows<Client>(*again), expectedClients(*w.context, QString()));
        clients.setQuery(QString());
        QCOMPARE(rows<Client>(clients), expectedClients(*w.context, QString()));
        for (const QString& query :
            {QStringLiteral("new-plate"), QStringLiteral("ZEBULON"), QStringLiteral("emile1")}) {
            clients.setQuery(query);
            QVERIFY2(clients.rowCount() > 0, qPrintable(query));
            QCOMPARE(rows<Client>(clients), expectedClients(*w.context, query));
        }
    }

    // Once a list of the kind is shown, the search keys made ahead are taken in between the events, before any search,
    // even when that list goes at once: the first key of a list finds them.
    void listTakesTheSearchKeysBeforeItsFirstSearch()
    {
        Workshop w;
        QVERIFY(w.context);
        const RecordListModel::Setup setup = ClientList::setup();
        RecordListModel::makeKeysAhead(*w.context, {setup});
        RecordKeyCache& cache = RecordKeyCache::of(*w.context, setup.sharedKeys, setup.type, setup.readers);
        const auto allTaken = [&] {
            const KeyLease lease = cache.lease();
            return std::all_of(w.clients.cbegin(), w.clients.cend(),
                [&](const auto& client) { return bool(cache.recordSlots().searchKeys(*client, lease)); });
        };
        // A section shown and left at once: its list goes before any event ran, and the keys are taken in all the same,
        // for the list made when the section is shown again.
        {
            const RecordListModel shownAndLeft(*w.context, setup);
        }
        QVERIFY(!allTaken());
        QTRY_VERIFY(allTaken());
        RecordListModel clients(*w.context, setup);
        QCOMPARE(clients.query(), QString());
        clients.setQuery(QStringLiteral("dupont"));
        QVERIFY(clients.rowCount() > 0);
        QCOMPARE(rows<Client>(clients), expectedClients(*w.context, QStringLiteral("dupont")));
    }

    // The search keys made ahead that a search takes in a turn at a time, a run of them at least: a record changed or
    // gone between two turns keeps none of its old keys, every other record reads its own.
    void searchKeysTakenInTurns()
    {
        Workshop w;
        QVERIFY(w.context);
        const RecordListModel::Setup setup = VehicleList::setup();
        RecordListModel::makeKeysAhead(*w.context, {setup});
        RecordKeyCache& cache = RecordKeyCache::of(*w.context, setup.sharedKeys, setup.type, setup.readers);
        bool moreToTake = false;
        // Nothing is taken while some are still being made; then the first run.
        QVERIFY(QTest::qWaitFor([&] { return cache.takeSearchKeysIfMade(moreToTake, 0) || moreToTake; }));
        QVERIFY(moreToTake);

        const auto renamed = w.clients[2400]->vehicles().first();
        renamed->setPlate(QStringLiteral("NEW-PLATE"));
        const auto gone = w.clients[1500]->vehicles().first();
        w.context->remove(gone);
        int turns = 1;
        while (!cache.takeSearchKeysIfMade(moreToTake, 0)) {
            QVERIFY(moreToTake);
            ++turns;
        }
        // Runs of 1 024 records.
        QCOMPARE(turns, 2);

        const KeyLease lease = cache.lease();
        const RecordKeySlots& kept = cache.recordSlots();
        QVERIFY(!kept.searchKeys(*renamed, lease));
        QVERIFY(!kept.searchKeys(*gone, lease));
        for (const auto& client : std::as_const(w.clients)) {
            for (const auto& vehicle : client->vehicles()) {
                if (vehicle == renamed)
                    continue;
                const auto keys = kept.searchKeys(*vehicle, lease);
                QVERIFY(keys);
                RecordKeySlots::Keys expected;
                RecordKeySlots::makeSearchKeys(VehicleList::searchText(*vehicle), true, expected);
                QCOMPARE(QByteArray(keys->search.data(), qsizetype(keys->search.size())), expected.search);
                QCOMPARE(QByteArray(keys->compact.data(), qsizetype(keys->compact.size())), expected.compact);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestListKeysAhead)
#include "tst_ListKeysAhead.moc"

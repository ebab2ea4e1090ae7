#include "HeldWorkers.h"
#include "SearchLibrary.h"
#include "TempLibrary.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/GlobalSearch.h"
#include "queries/GlobalSearchSession.h"
#include "queries/LibrarySearch.h"
#include "queries/RecordKeyCache.h"
#include "queries/RecordListModel.h"
#include "queries/SearchTextBlock.h"
#include "queries/VehicleList.h"

#include <QSignalSpy>
#include <QTest>

using GlobalSearch::Hit;
using GlobalSearch::Records;
using SearchLibrary::generate;
using SearchLibrary::reference;
using SearchLibrary::titles;

namespace {

// A search over every record of the library, its texts read between the events, may take long on a busy machine.
constexpr int searchDone = 60000;

} // namespace

class TestGlobalSearchSession : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_library = std::make_unique<TempLibrary>();
        QVERIFY(m_library->isValid());
        m_records = generate(m_library->context());
    }

    void cleanup()
    {
        m_records = {};
        m_library.reset();
    }

    void sessionFollowsTheTyping_data()
    {
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<int>("changedAfter");
        QTest::addColumn<bool>("madeAhead");
        const auto row = [](const char* name, const QStringList& queries, int changedAfter = -1, bool ahead = true) {
            QTest::newRow(name) << queries << changedAfter << ahead;
        };
        row("one letter at a time, folded at the search", {"d", "du", "dup", "dupont"}, -1, false);
        row("one letter at a time", {"d", "du", "dup", "dupont"});
        row("a word added", {"dupont", "dupont a", "dupont anne"});
        row("a word typed before", {"anne", "d anne", "du anne"});
        // Clients ranked after others for "dupont" come first for "anne dupont".
        row("a word typed before the one searched", {"dupont", "anne dupont", "anne dupont s"});
        // "-" is found as it is, "-d" also through the letters of the fields alone.
        row("punctuation, then a letter", {"-", "-d", "-da"});
        row("erased and typed again", {"dup", "du", "dé"});
        // Clients that start with the letters fill the hits: the jobs are left untested until only they can match.
        row("jobs left untested", {"d", "do", "dos", "dossier 12"});
        row("records changed between two keys", {"d", "do", "dos"}, 1);
    }

    // Key after key, the panel's search gives the hits of a search of every record, whether a query extends the one
    // before, is shorter, or comes after records changed; with the texts made ahead, it gives them once the texts are
    // in.
    void sessionFollowsTheTyping()
    {
        QFETCH(QStringList, queries);
        QFETCH(int, changedAfter);
        QFETCH(bool, madeAhead);
        ModelContext& context = m_library->context();
        if (madeAhead)
            makeKeysAhead(context);
        GlobalSearchSession session(context);
        for (int step = 0; step < queries.size(); ++step) {
            const QString& query = queries.at(step);
            session.setQuery(query);
            QTRY_VERIFY_WITH_TIMEOUT(session.complete(), searchDone);
            const QList<Hit> expected = reference(query, m_records);
            QCOMPARE(titles(session.hits()), titles(expected));
            QCOMPARE(session.hits(), expected);
            if (step == changedAfter)
                changeSome(context);
        }
    }

    // A search asked for while the texts are still made ahead answers at once from those that are in, without reading
    // the others, and answers again until every record was searched. The texts are read sooner while it waits for
    // them, and no longer once it has them all or is closed.
    void sessionAnswersWithoutWaitingForTheTexts()
    {
        ModelContext& context = m_library->context();
        makeKeysAhead(context);
        GlobalSearchSession session(context);
        QSignalSpy answers(&session, &GlobalSearchSession::hitsChanged);
        const QString query = QStringLiteral("dos");
        QVERIFY(!SearchTextBlock::awaited());
        session.setQuery(query);
        QCOMPARE(answers.count(), 1);
        QVERIFY(!session.complete());
        QVERIFY(SearchTextBlock::awaited());
        for (const RecordListModel::Setup& setup : GlobalSearch::keySetups())
            QVERIFY(RecordKeyCache::of(context, setup.sharedKeys, setup.type, setup.readers).block().reading());
        QVERIFY(session.hits() != reference(query, m_records));
        {
            GlobalSearchSession closed(context);
            closed.setQuery(QStringLiteral("du"));
            QVERIFY(!closed.complete());
        }
        QTRY_VERIFY_WITH_TIMEOUT(session.complete(), searchDone);
        QVERIFY(!SearchTextBlock::awaited());
        QVERIFY(answers.count() > 1);
        QCOMPARE(session.hits(), reference(query, m_records));
    }

    void hitsCompleteWhileTheWorkersGetNoTime_data()
    {
        QTest::addColumn<bool>("inSession");
        QTest::newRow("the panel's search, answered at once") << true;
        QTest::newRow("a search that waits for every text") << false;
    }

    // While a search waits for its hits, once the texts are read, this thread folds the pieces and makes the keys
    // that no worker began: the hits come even while the workers get no time at all, as on a computer busy with other
    // programs, and they are those of a search of every record.
    void hitsCompleteWhileTheWorkersGetNoTime()
    {
        QFETCH(bool, inSession);
        const HeldWorkers held;
        ModelContext& context = m_library->context();
        makeKeysAhead(context);
        const QString query = QStringLiteral("1da");
        if (!inSession) {
            QCOMPARE(GlobalSearch::find(query, context), reference(query, m_records));
            return;
        }
        GlobalSearchSession session(context);
        session.setQuery(query);
        QVERIFY(!session.complete());
        QTRY_VERIFY_WITH_TIMEOUT(session.complete(), searchDone);
        QCOMPARE(session.hits(), reference(query, m_records));
        // Once the search no longer waits, what is left is the workers'.
        session.setQuery(QString());
        QVERIFY(!SearchTextBlock::awaited());
    }

    void keysTypedWhileTheTextsAreFolded_data()
    {
        QTest::addColumn<QStringList>("queries");
        const auto row = [](const char* name, const QStringList& queries) { QTest::newRow(name) << queries; };
        row("one letter at a time", {"d", "du", "dub", "dubois"});
        row("a plate typed without its dashes", {"1", "1d", "1da", "1da0", "1da01"});
        row("a second word", {"dupont", "dupont a", "dupont anne"});
        // The vehicles that filled the hits drop out: the jobs left unread behind them are read, those still being
        // folded too once they come in.
        row("a word only jobs match added", {"1da", "1da d", "1da dés"});
        row("jobs left untested", {"d", "do", "dos", "dossier 12"});
        row("shorter, searched afresh", {"du", "d", "de"});
        row("erased and typed again", {"dup", "du", "dé"});
        row("nothing matches, then a shorter query", {"dz", "dzz", "d"});
    }

    // Keys typed while the texts made ahead are still being folded, each once the events that came meanwhile were
    // handled: every answer shows records the query matches, as a search of every record ranks and shows them, and
    // once every text is in, the hits are those of a search of every record, whether each key extended the last one
    // (going on with its search) or not.
    void keysTypedWhileTheTextsAreFolded()
    {
        QFETCH(QStringList, queries);
        ModelContext& context = m_library->context();
        makeKeysAhead(context);
        GlobalSearchSession session(context);
        const auto checkAnswer = [&session] {
            for (const Hit& hit : session.hits())
                QCOMPARE(reference(session.query(), alone(hit.record)), QList<Hit>{hit});
        };
        connect(&session, &GlobalSearchSession::hitsChanged, this, checkAnswer);
        QSignalSpy answers(&session, &GlobalSearchSession::hitsChanged);
        session.setQuery(queries.first());
        // Nothing is folded before the events are handled.
        QVERIFY(!session.complete());
        for (qsizetype step = 1; step < queries.size(); ++step) {
            if (!session.complete())
                QVERIFY(answers.wait());
            session.setQuery(queries.at(step));
        }
        QTRY_VERIFY_WITH_TIMEOUT(session.complete(), searchDone);
        const QList<Hit> expected = reference(queries.last(), m_records);
        QCOMPARE(titles(session.hits()), titles(expected));
        QCOMPARE(session.hits(), expected);
    }

    // A later key looks at the records that the search before it walked only among that one's candidates, also while
    // that search could not read every text yet, and goes on from where it stopped: a client that the first key's
    // search dropped, renamed behind both searches' back (which a session never lets happen, as any change lets go of
    // what it kept), is not looked at again, while a search of every record finds it.
    void laterKeyGoesOnWithTheUnfinishedSearch()
    {
        ModelContext& context = m_library->context();
        makeKeysAhead(context);
        // The clients' texts are in, the others' still to come.
        const GlobalSearchKinds::Kind clientKind = GlobalSearchKinds::kindOf(RecordType::client);
        LibrarySearch::of(context).cache(clientKind).awaitSearchKeys();
        const QString first = QStringLiteral("d");
        const QString later = QStringLiteral("du");
        QVERIFY(GlobalSearch::narrows(GlobalSearch::tokens(later), GlobalSearch::tokens(first)));
        GlobalSearch::Narrowing searched;
        (void)GlobalSearch::findIn(first, context, nullptr, &searched);
        QVERIFY(!searched.complete);
        QVERIFY(searched.unfinished);
        // Among the first clients, which a go of the search walks before it looks at its time.
        const auto dropped = std::find_if(m_records.clients.begin(), m_records.clients.begin() + 100,
            [&first](const auto& client) { return reference(first, alone(client)).isEmpty(); });
        QVERIFY(dropped != m_records.clients.begin() + 100);
        const std::shared_ptr<Client> renamed = *dropped;
        renamed->setLastName(QStringLiteral("Dumas"));
        QCOMPARE(reference(later, alone(renamed)).size(), 1);

        GlobalSearch::Narrowing narrowed;
        (void)GlobalSearch::findIn(later, context, &searched, &narrowed);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                (void)GlobalSearch::resume(context, narrowed);
                return narrowed.complete;
            }(),
            searchDone);
        const auto kept = [&renamed, clientKind](const GlobalSearch::Narrowing& narrowing) {
            const std::vector<GlobalSearch::Narrowing::Kept>& clients = narrowing.candidates[clientKind];
            return std::any_of(clients.begin(), clients.end(),
                [&renamed](const GlobalSearch::Narrowing::Kept& client) { return client.record == renamed.get(); });
        };
        QVERIFY(!narrowed.candidates[clientKind].empty());
        QVERIFY(!kept(narrowed));
        GlobalSearch::Narrowing afresh;
        (void)GlobalSearch::findIn(later, context, nullptr, &afresh);
        QVERIFY(afresh.complete);
        QVERIFY(kept(afresh));
    }

    // The rows shown follow the records they show: a vehicle and its jobs found before and after their owner is
    // renamed show the new name.
    void rowsFollowTheRecords()
    {
        ModelContext& context = m_library->context();
        makeKeysAhead(context);
        const auto vehicle = m_records.vehicles.at(1);
        const QString query = vehicle->plate();
        GlobalSearchSession session(context);
        session.setQuery(query);
        QTRY_VERIFY_WITH_TIMEOUT(session.complete(), searchDone);
        QCOMPARE(session.hits(), reference(query, m_records));
        vehicle->client()->setLastName(QStringLiteral("Zola"));
        QTRY_COMPARE_WITH_TIMEOUT(session.hits(), reference(query, m_records), searchDone);
        const auto vehicleRow = std::find_if(
            session.hits().begin(), session.hits().end(), [&vehicle](const Hit& hit) { return hit.record == vehicle; });
        QVERIFY(vehicleRow != session.hits().end());
        QVERIFY(vehicleRow->subtitle.contains(QStringLiteral("Zola")));
    }

private:
    // The record alone among the records searched.
    static Records alone(const std::shared_ptr<Record>& record)
    {
        Records one;
        if (auto client = std::dynamic_pointer_cast<Client>(record))
            one.clients.append(client);
        else if (auto vehicle = std::dynamic_pointer_cast<Vehicle>(record))
            one.vehicles.append(vehicle);
        else if (auto job = std::dynamic_pointer_cast<Job>(record))
            one.jobs.append(job);
        else if (auto document = std::dynamic_pointer_cast<BillingDocument>(record))
            one.documents.append(document);
        else if (auto expense = std::dynamic_pointer_cast<Expense>(record))
            one.expenses.append(expense);
        return one;
    }

    static void makeKeysAhead(ModelContext& context)
    {
        std::vector<RecordListModel::Setup> setups = GlobalSearch::keySetups();
        setups.push_back(VehicleList::setup());
        RecordListModel::makeKeysAhead(context, setups);
    }

    // A client renamed into the hits of "dos", a vehicle's owner too (its vehicle and jobs read the name), an expense
    // deleted and a job added.
    void changeSome(ModelContext& context)
    {
        m_records.clients.at(9)->setLastName(QStringLiteral("Dossin"));
        m_records.vehicles.at(1)->client()->setLastName(QStringLiteral("Dosogne"));
        context.remove(m_records.expenses.at(1));
        m_records.expenses.removeAt(1);
        auto job = std::make_shared<Job>();
        job->setNotes(QStringLiteral("dossier 12-99 à revoir"));
        context.insert(job);
        m_records.jobs.append(job);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TempLibrary> m_library;
    Records m_records;
};

QTEST_MAIN(TestGlobalSearchSession)
#include "tst_GlobalSearchSession.moc"

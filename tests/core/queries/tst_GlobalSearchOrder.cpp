#include "SearchLibrary.h"
#include "TempLibrary.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/DocumentKindLabel.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/Text.h"
#include "queries/GlobalSearch.h"
#include "queries/GlobalSearchSession.h"
#include "queries/RecordKeyCache.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"

#include <QCollator>
#include <QTest>

#include <algorithm>

using GlobalSearch::Hit;
using GlobalSearch::Records;
using SearchLibrary::generate;
using SearchLibrary::reference;
using SearchLibrary::titles;

class TestGlobalSearchOrder : public QObject {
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

    void sameFirstFortyAsSortingEveryMatch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("one letter") << "d";
        QTest::newRow("one capital") << "D";
        QTest::newRow("two letters") << "du";
        QTest::newRow("accented") << "dé";
        QTest::newRow("accent typed, none stored") << "lie";
        QTest::newRow("numeric") << "12";
        QTest::newRow("plate") << "1-da";
        QTest::newRow("plate without dashes") << "1db0";
        QTest::newRow("two words") << "dupont anne";
        QTest::newRow("punctuation") << "'";
        QTest::newRow("punctuation, then a letter") << "'t";
        QTest::newRow("after an opening bracket") << "dubo";
        QTest::newRow("after spaces") << "dupu";
        QTest::newRow("across two fields") << "dpfstage";
        QTest::newRow("across a character folding keeps") << "urdo";
        QTest::newRow("few matches") << "vf1d000";
        QTest::newRow("beyond ASCII, without separators") << "cœurdo";
        QTest::newRow("a buyer kept by the document") << "societe 1";
    }

    // Many matches tie on rank and title; the first forty and their order are those of a stable sort of every match,
    // whether the texts are folded afresh or read from the keys made ahead for the context.
    void sameFirstFortyAsSortingEveryMatch()
    {
        QFETCH(QString, query);
        const QList<Hit> expected = reference(query, m_records);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(titles(GlobalSearch::find(query, m_records)), titles(expected));
        QCOMPARE(GlobalSearch::find(query, m_records), expected);
        std::vector<RecordListModel::Setup> setups = GlobalSearch::keySetups();
        setups.push_back(VehicleList::setup());
        RecordListModel::makeKeysAhead(m_library->context(), setups);
        QCOMPARE(GlobalSearch::find(query, m_library->context()), expected);
    }

    void piecesGiveTheHitsOfOnePass_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("longer");
        QTest::addColumn<int>("pieceSize");
        // Pieces of one record, and of a few, which end inside runs of records that tie on rank and title.
        for (const int size : {1, 7}) {
            const auto row = [size](const char* name, const char* query, const char* longer) {
                QTest::addRow("%s, pieces of %d", name, size)
                    << QString::fromUtf8(query) << QString::fromUtf8(longer) << size;
            };
            // The expenses are left untested, as the hits are full of better ranks before them.
            row("one letter", "d", "du");
            // The jobs are searched, as the clients and vehicles match too few to fill the hits.
            row("the jobs searched", "dossier", "dossier 12");
            row("numeric", "12", "12-4");
            row("without separators", "1db0", "1db00");
        }
    }

    // A search over every record cut into pieces, which threads search at once, gives the hits of a search in one
    // piece, in the same order, and the same candidates, among which a longer query finds its hits.
    void piecesGiveTheHitsOfOnePass()
    {
        QFETCH(QString, query);
        QFETCH(QString, longer);
        QFETCH(int, pieceSize);
        ModelContext& context = m_library->context();
        std::vector<RecordListModel::Setup> setups = GlobalSearch::keySetups();
        setups.push_back(VehicleList::setup());
        RecordListModel::makeKeysAhead(context, setups);
        const QList<Hit> expected = reference(query, m_records);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(titles(GlobalSearch::find(query, context, pieceSize)), titles(expected));
        QCOMPARE(GlobalSearch::find(query, context, pieceSize), expected);

        constexpr qsizetype onePiece = 1'000'000;
        GlobalSearch::Narrowing inPieces;
        GlobalSearch::Narrowing inOne;
        QCOMPARE(GlobalSearch::findIn(query, context, nullptr, &inPieces, nullptr, pieceSize), expected);
        QCOMPARE(GlobalSearch::findIn(query, context, nullptr, &inOne, nullptr, onePiece), expected);
        QVERIFY(inPieces.complete);
        QCOMPARE(candidates(inPieces), candidates(inOne));

        QVERIFY(GlobalSearch::narrows(GlobalSearch::tokens(longer), GlobalSearch::tokens(query)));
        QCOMPARE(GlobalSearch::findIn(longer, context, &inPieces, nullptr), reference(longer, m_records));
    }

    void keysFollowTheChanges_data()
    {
        QTest::addColumn<bool>("madeAhead");
        QTest::addColumn<bool>("readBefore");
        QTest::addColumn<bool>("searchedBefore");
        QTest::newRow("made at the first search") << false << false << true;
        QTest::newRow("made ahead") << true << true << true;
        QTest::newRow("made ahead, changed before the first search") << true << true << false;
        QTest::newRow("made ahead, changed before the texts were read") << true << false << false;
    }

    // The keys kept between searches, made at the first search or ahead, follow the records: a record renamed, a
    // vehicle's owner renamed (its vehicles' and jobs' texts read the name), a document's client renamed, a record
    // deleted, a record added. Texts made ahead are read between the events and folded by the workers after
    // makeKeysAhead returns: a record changed before its text was read, or after but before the first search takes
    // the texts in, is searched by its new text.
    void keysFollowTheChanges()
    {
        QFETCH(bool, madeAhead);
        QFETCH(bool, readBefore);
        QFETCH(bool, searchedBefore);
        ModelContext& context = m_library->context();
        if (madeAhead) {
            std::vector<RecordListModel::Setup> setups = GlobalSearch::keySetups();
            setups.push_back(VehicleList::setup());
            RecordListModel::makeKeysAhead(context, setups);
            for (const RecordListModel::Setup& setup : setups) {
                const RecordKeyCache& cache = RecordKeyCache::of(context, setup.sharedKeys, setup.type, setup.readers);
                if (readBefore)
                    QTRY_VERIFY(!cache.block().reading());
            }
        }
        const QString query = QStringLiteral("zo");
        if (searchedBefore) {
            QVERIFY(GlobalSearch::find(query, context).isEmpty());
            QCOMPARE(GlobalSearch::find(QStringLiteral("d"), context), reference(QStringLiteral("d"), m_records));
        }

        const auto owner = m_records.vehicles.at(1)->client();
        QVERIFY(owner);
        owner->setLastName(QStringLiteral("Zola"));
        m_records.clients.at(0)->setCompany(QStringLiteral("Zorro SPRL"));
        m_records.expenses.at(2)->setReference(QStringLiteral("ZO-1"));
        const QList<Hit> renamed = GlobalSearch::find(query, context);
        QCOMPARE(renamed, reference(query, m_records));
        const auto kinds = [&renamed] {
            QString all;
            for (const Hit& hit : renamed)
                if (!all.contains(hit.id.front()))
                    all += hit.id.front();
            std::sort(all.begin(), all.end());
            return all;
        };
        QCOMPARE(kinds(), QStringLiteral("cdejv"));

        context.remove(m_records.expenses.at(2));
        m_records.expenses.removeAt(2);
        QCOMPARE(GlobalSearch::find(query, context), reference(query, m_records));

        auto added = std::make_shared<Client>();
        added->setLastName(QStringLiteral("Zoé"));
        context.insert(added);
        m_records.clients.append(added);
        const QList<Hit> withAdded = GlobalSearch::find(query, context);
        QCOMPARE(withAdded, reference(query, m_records));
        QVERIFY(
            std::any_of(withAdded.begin(), withAdded.end(), [&added](const Hit& hit) { return hit.record == added; }));
        QCOMPARE(GlobalSearch::find(QStringLiteral("d"), context), reference(QStringLiteral("d"), m_records));
    }

    // Records that go while their texts made ahead are still to be read, some of them dropped by the context at once,
    // are never read: the search of every record and the panel's search give the hits without them.
    void recordsGoneBeforeTheirTextsWereRead()
    {
        ModelContext& context = m_library->context();
        std::vector<RecordListModel::Setup> setups = GlobalSearch::keySetups();
        setups.push_back(VehicleList::setup());
        RecordListModel::makeKeysAhead(context, setups);
        // More than half of a kind deleted lets the context let go of them: nothing else holds these.
        std::vector<std::weak_ptr<Expense>> gone;
        while (gone.size() <= size_t(m_records.expenses.size())) {
            gone.push_back(m_records.expenses.takeLast());
            context.remove(gone.back().lock());
        }
        QVERIFY(std::all_of(gone.begin(), gone.end(), [](const auto& expense) { return expense.expired(); }));
        for (const QString& query : {QStringLiteral("d"), QStringLiteral("dos")}) {
            GlobalSearchSession session(context);
            session.setQuery(query);
            QTRY_VERIFY(session.complete());
            QCOMPARE(session.hits(), reference(query, m_records));
            QCOMPARE(GlobalSearch::find(query, context), reference(query, m_records));
        }
    }

private:
    // What a narrowed search reads of the candidates, per kind: whether all its records are left untested, then each
    // candidate's record, place, rank and whether its text was read.
    static QStringList candidates(const GlobalSearch::Narrowing& narrowing)
    {
        QStringList all;
        for (size_t kind = 0; kind < narrowing.candidates.size(); ++kind) {
            all.append(QStringLiteral("kind %1%2").arg(kind).arg(narrowing.untested[kind] ? " untested" : ""));
            for (const GlobalSearch::Narrowing::Kept& kept : narrowing.candidates[kind]) {
                all.append(QStringLiteral("%1 %2 %3 %4")
                               .arg(quintptr(kept.record), 0, 16)
                               .arg(kept.place)
                               .arg(kept.rank)
                               .arg(kept.read));
            }
        }
        return all;
    }

    std::unique_ptr<TempLibrary> m_library;
    Records m_records;
};

QTEST_MAIN(TestGlobalSearchOrder)
#include "tst_GlobalSearchOrder.moc"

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
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using GlobalSearch::Hit;
using GlobalSearch::Records;

namespace {

// The search as it was first written: a hit for every match, all sorted, then cut. The search must give exactly this.
QList<Hit> reference(const QString& text, const Records& records)
{
    const QStringList tokens = GlobalSearch::tokens(text);
    if (tokens.isEmpty())
        return {};
    const QString first = tokens.first();
    const QString compactFirst = Text::compact(first);
    const auto startsWithFirst = [&](const QString& field) {
        if (field.isEmpty())
            return false;
        const QString folded = Text::folded(field);
        return folded.startsWith(first) || (!compactFirst.isEmpty() && Text::compact(folded).startsWith(compactFirst));
    };
    const auto anyStarts
        = [&](const QStringList& fields) { return std::any_of(fields.begin(), fields.end(), startsWithFirst); };
    const QString separator = QStringLiteral(" · ");
    QList<Hit> hits;
    for (const auto& client : records.clients) {
        const QString fullName = client->fullName();
        if (!GlobalSearch::matches(
                {fullName, client->company(), client->email(), client->phone(), client->city(), client->vatNumber()},
                tokens))
            continue;
        QStringList details;
        for (const QString& detail : {client->company(), client->phone(), client->email(), client->city()}) {
            if (!detail.isEmpty() && detail != fullName)
                details.append(detail);
        }
        const bool prefix = anyStarts({client->lastName(), client->firstName(), client->company()});
        hits.append({u'c' + client->uuid(), QStringLiteral("person.fill"), fullName, details.join(separator),
            QStringLiteral("Client"), prefix ? 0 : 2, client});
    }
    for (const auto& vehicle : records.vehicles) {
        const auto owner = vehicle->client();
        const QString ownerName = owner ? owner->fullName() : QString();
        if (!GlobalSearch::matches({vehicle->displayName(), vehicle->engine(), vehicle->plate(), vehicle->vin(),
                                       vehicle->ecu(), vehicle->tcu(), ownerName},
                tokens))
            continue;
        QString title = vehicle->displayName();
        if (!vehicle->plate().isEmpty())
            title += separator + vehicle->plate().toUpper();
        const QString vin = vehicle->vin().isEmpty() ? QString() : QStringLiteral("VIN ") + vehicle->vin();
        const bool prefix = anyStarts({vehicle->plate(), vehicle->vin()});
        hits.append({u'v' + vehicle->uuid(), QStringLiteral("car.fill"), title,
            Text::joinPresent({ownerName, vehicle->engine(), vin}, separator), QStringLiteral("Véhicule"),
            prefix ? 0 : 3, vehicle});
    }
    for (const auto& job : records.jobs) {
        const auto vehicle = job->vehicle();
        const auto owner = vehicle ? vehicle->client() : nullptr;
        const QString ownerName = owner ? owner->fullName() : QString();
        if (!GlobalSearch::matches(
                {job->service(), job->stage(), job->tool(), job->notes(), vehicle ? vehicle->displayName() : QString(),
                    vehicle ? vehicle->plate() : QString(), ownerName},
                tokens))
            continue;
        const QString title
            = job->title() + QStringLiteral(" — ") + (vehicle ? vehicle->displayName() : QStringLiteral("—"));
        hits.append({u'j' + job->uuid(), QStringLiteral("bolt.fill"), title,
            Text::joinPresent({Format::date(job->date(), false), ownerName, job->status()}, separator),
            QStringLiteral("Intervention"), 4, job});
    }
    for (const auto& document : records.documents) {
        const QString kindLabel = documentKindLabel(document->kind());
        const PartyInfo buyerInfo = document->buyerInfo();
        const QString buyer = buyerInfo.company.isEmpty() ? buyerInfo.name : buyerInfo.company;
        if (!GlobalSearch::matches({document->number().value_or(QString()), kindLabel, buyer, document->vehicleLabel(),
                                       document->structuredReference().value_or(QString())},
                tokens))
            continue;
        const DocumentTotals totals(document->lines(), document->vatMode());
        const QString subtitle = buyer + separator + Money::format(totals.netCents + totals.vatCents()) + separator
            + Format::date(document->issueDate().value_or(document->createdAt()), false);
        const bool prefix = document->number() && startsWithFirst(*document->number());
        hits.append({u'd' + document->uuid(), QStringLiteral("doc.text.fill"),
            kindLabel + u' ' + document->number().value_or(QStringLiteral("(brouillon)")), subtitle, kindLabel,
            prefix ? 0 : 3, document});
    }
    for (const auto& expense : records.expenses) {
        if (!GlobalSearch::matches(
                {expense->supplier(), expense->supplierVat(), expense->reference(), expense->details()}, tokens))
            continue;
        const bool prefix = anyStarts({expense->supplier(), expense->reference()});
        hits.append({u'e' + expense->uuid(), QStringLiteral("building.columns.fill"),
            expense->supplier().isEmpty() ? QStringLiteral("Dépense") : expense->supplier(),
            Text::joinPresent(
                {Format::date(expense->date(), false), expense->details(), Money::format(expense->grossCents())},
                separator),
            QStringLiteral("Dépense"), prefix ? 1 : 4, expense});
    }
    QCollator collator(QLocale(QLocale::French, QLocale::Belgium));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(hits.begin(), hits.end(), [&collator](const Hit& a, const Hit& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return collator.compare(a.title, b.title) < 0;
    });
    if (hits.size() > GlobalSearch::maxHits)
        hits.resize(GlobalSearch::maxHits);
    return hits;
}

// Names that share their first letters, differ only by case or accents, or are equal, so that many matches tie.
const QStringList lastNames{QStringLiteral("Dupont"), QStringLiteral("DUPONT"), QStringLiteral("Dubois"),
    QStringLiteral("Dübois"), QStringLiteral("Désiré"), QStringLiteral("de Smet"), QStringLiteral("D'Hondt"),
    QStringLiteral("Durand"), QStringLiteral("Lefèvre"), QStringLiteral("Martin"), QString()};
const QStringList firstNames{QStringLiteral("Anne"), QStringLiteral("Éric"), QStringLiteral("eric"),
    QStringLiteral("Dominique"), QStringLiteral("Denis"), QString()};
const QStringList companies{QString(), QString(), QStringLiteral("Dupont SA"), QStringLiteral("DÉPANNAGE DURAND"),
    QStringLiteral("Garage du Nord"), QStringLiteral("Cœur d’Or")};
const QStringList brands{QStringLiteral("Dacia"), QStringLiteral("DS"), QStringLiteral("Škoda"), QStringLiteral("Audi"),
    QStringLiteral("Volkswagen")};
const QStringList suppliers{QStringLiteral("D'Ieteren"), QStringLiteral("Dépannage 24"), QStringLiteral("Autodis"),
    QStringLiteral("d'ieteren"), QString()};

// A library of a few thousand records, the same at every run.
Records generate(ModelContext& context)
{
    Records records;
    const QDateTime day(QDate(2024, 3, 31), QTime(1, 30));
    for (int i = 0; i < 1500; ++i) {
        auto client = std::make_shared<Client>();
        client->setLastName(lastNames.at(i % lastNames.size()));
        client->setFirstName(firstNames.at(i / 3 % firstNames.size()));
        client->setCompany(companies.at(i / 7 % companies.size()));
        client->setCity(i % 4 == 0 ? QStringLiteral("Dinant") : QStringLiteral("Liège"));
        client->setPhone(QStringLiteral("0470 12 %1").arg(i % 97, 2, 10, QLatin1Char('0')));
        context.insert(client);
        records.clients.append(client);
    }
    for (int i = 0; i < 2000; ++i) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(brands.at(i % brands.size()));
        vehicle->setModel(i % 3 == 0 ? QStringLiteral("Duster") : QStringLiteral("D%1").arg(i % 9));
        vehicle->setPlate(QStringLiteral("1-D%1-%2").arg(QChar(u'A' + i % 5)).arg(i % 300, 3, 10, QLatin1Char('0')));
        if (i % 4 == 0)
            vehicle->setVin(QStringLiteral("VF1D%1").arg(i, 6, 10, QLatin1Char('0')));
        context.insert(vehicle);
        if (i % 10 != 0)
            vehicle->setClient(records.clients.at(i * 7 % records.clients.size()));
        records.vehicles.append(vehicle);
    }
    for (int i = 0; i < 3000; ++i) {
        auto job = std::make_shared<Job>();
        job->setDate(day.addDays(i % 400));
        job->setService(i % 2 ? QStringLiteral("Désactivation DPF") : QStringLiteral("Reprogrammation"));
        job->setStage(QStringLiteral("Stage %1").arg(i % 3));
        if (i % 5 == 0)
            job->setNotes(QStringLiteral("dossier 12-%1").arg(i % 50));
        context.insert(job);
        if (i % 11 != 0)
            job->setVehicle(records.vehicles.at(i * 3 % records.vehicles.size()));
        records.jobs.append(job);
    }
    for (int i = 0; i < 1000; ++i) {
        auto document = std::make_shared<BillingDocument>(i % 3 == 0 ? DocumentKind::quote : DocumentKind::invoice);
        if (i % 4 != 0)
            document->setNumber(QStringLiteral("F2024-%1").arg(i % 400, 4, 10, QLatin1Char('0')));
        DocumentLine line;
        line.unitCents = 1000 + i;
        document->setLines({line});
        document->setIssueDate(day.addDays(i % 30));
        document->setVehicleLabel(brands.at(i % brands.size()));
        context.insert(document);
        document->setClient(records.clients.at(i * 13 % records.clients.size()));
        records.documents.append(document);
    }
    for (int i = 0; i < 600; ++i) {
        auto expense = std::make_shared<Expense>();
        expense->setSupplier(suppliers.at(i % suppliers.size()));
        expense->setReference(QStringLiteral("D-%1").arg(i % 40));
        expense->setDetails(i % 2 ? QStringLiteral("Pièces détachées") : QString());
        expense->setDate(day.addDays(i));
        expense->setNetCents(100 * i);
        context.insert(expense);
        records.expenses.append(expense);
    }
    return records;
}

QStringList titles(const QList<Hit>& hits)
{
    QStringList all;
    for (const Hit& hit : hits)
        all.append(hit.id + u' ' + hit.title + u'/' + QString::number(hit.rank));
    return all;
}

} // namespace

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
        QTest::newRow("across two fields") << "dpfstage";
        QTest::newRow("across a character folding keeps") << "urdo";
        QTest::newRow("few matches") << "vf1d000";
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
                    QTRY_VERIFY(!cache.readingBlock());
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
            QTRY_VERIFY(session.complete());
            const QList<Hit> expected = reference(query, m_records);
            QCOMPARE(titles(session.hits()), titles(expected));
            QCOMPARE(session.hits(), expected);
            if (step == changedAfter)
                changeSome(context);
        }
    }

    // A search asked for while the texts are still made ahead answers at once from those that are in, without reading
    // the others, and answers again until every record was searched.
    void sessionAnswersWithoutWaitingForTheTexts()
    {
        ModelContext& context = m_library->context();
        makeKeysAhead(context);
        GlobalSearchSession session(context);
        QSignalSpy answers(&session, &GlobalSearchSession::hitsChanged);
        const QString query = QStringLiteral("dos");
        session.setQuery(query);
        QCOMPARE(answers.count(), 1);
        QVERIFY(!session.complete());
        for (const RecordListModel::Setup& setup : GlobalSearch::keySetups())
            QVERIFY(RecordKeyCache::of(context, setup.sharedKeys, setup.type, setup.readers).readingBlock());
        QVERIFY(session.hits() != reference(query, m_records));
        QTRY_VERIFY(session.complete());
        QVERIFY(answers.count() > 1);
        QCOMPARE(session.hits(), reference(query, m_records));
    }

private:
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

QTEST_MAIN(TestGlobalSearchOrder)
#include "tst_GlobalSearchOrder.moc"

#include "TestStore.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/JobList.h"
#include "queries/LibrarySearch.h"
#include "queries/RecordListModel.h"
#include "queries/RecordReaders.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Two clients, two vehicles, three jobs; each job is named by its notes, which its search text does not read.
struct Workshop {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    std::shared_ptr<Client> dupont = std::make_shared<Client>();
    std::shared_ptr<Client> maes = std::make_shared<Client>();
    std::shared_ptr<Vehicle> peugeot = std::make_shared<Vehicle>();
    std::shared_ptr<Vehicle> audi = std::make_shared<Vehicle>();
    QMap<QString, std::shared_ptr<Job>> jobs;

    Workshop()
    {
        dupont->setFirstName(QStringLiteral("Jean"));
        dupont->setLastName(QStringLiteral("Dupont"));
        maes->setLastName(QStringLiteral("Maës"));
        context->insert(dupont);
        context->insert(maes);
        peugeot->setBrand(QStringLiteral("Peugeot"));
        peugeot->setModel(QStringLiteral("208"));
        peugeot->setPlate(QStringLiteral("1-AAA-001"));
        audi->setBrand(QStringLiteral("Audi"));
        audi->setModel(QStringLiteral("A3"));
        dupont->appendVehicle(peugeot);
        maes->appendVehicle(audi);
        addJob(QStringLiteral("J1"), peugeot, QStringLiteral("Reprogrammation"), 1);
        addJob(QStringLiteral("J2"), peugeot, QStringLiteral("Vidange"), 2);
        addJob(QStringLiteral("J3"), audi, QStringLiteral("Reprogrammation"), 3);
        settle();
    }

    std::shared_ptr<Job> addJob(
        const QString& name, const std::shared_ptr<Vehicle>& vehicle, const QString& service, int day)
    {
        auto job = std::make_shared<Job>();
        job->setNotes(name);
        job->setService(service);
        job->setStage(QStringLiteral("—"));
        job->setDate(QDateTime(QDate(2026, 3, day), QTime(9, 0)));
        vehicle->appendJob(job);
        jobs.insert(name, job);
        return job;
    }

    // Lets the context post its coalesced change, as the event loop would.
    static void settle() { QCoreApplication::processEvents(); }
};

// The jobs screen's text: the job, its vehicle and the vehicle's owner.
QString jobText(const Job& job)
{
    const auto vehicle = job.vehicle();
    const auto owner = vehicle ? vehicle->client() : nullptr;
    return QStringList{job.service(), job.stage(), vehicle ? vehicle->displayName() : QString(),
        vehicle ? vehicle->plate() : QString(), owner ? owner->fullName() : QString()}
        .join(u' ');
}

std::unique_ptr<RecordListModel> jobList(ModelContext& context)
{
    auto model
        = std::make_unique<RecordListModel>(context, RecordListModel::setup<Job>(jobText, RecordReaders::jobsReading));
    model->setLessThan<Job>([](const Job& a, const Job& b) { return a.date() > b.date(); });
    return model;
}

QStringList names(const RecordListModel& model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.at<Job>(row)->notes();
    return shown;
}

QStringList selected(const QItemSelectionModel& selection)
{
    QStringList shown;
    for (const QModelIndex& index : selection.selectedIndexes())
        shown << static_cast<const RecordListModel*>(index.model())->at<Job>(index.row())->notes();
    return shown;
}

} // namespace

class TestRecordListModel : public QObject {
    Q_OBJECT

private slots:
    // The jobs list keeps its folded texts and its order in the library for the next list of its kind (the section
    // shown again): a list made after an edit, the first one still open, shows the edited record where the edit puts
    // it, and no longer finds it by its old text.
    void aListMadeAgainFollowsTheEdits_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("service, new text") << "service J3"
                                           << "vidange" << QStringList{"J3", "J2"};
        QTest::newRow("service, old text") << "service J3"
                                           << "reprog" << QStringList{"J1"};
        QTest::newRow("vehicle renamed") << "brand"
                                         << "opel" << QStringList{"J2", "J1"};
        QTest::newRow("vehicle, old name") << "brand"
                                           << "peugeot" << QStringList{};
        QTest::newRow("owner renamed") << "owner"
                                       << "dupuis" << QStringList{"J3"};
        QTest::newRow("owner, old name") << "owner"
                                         << "maes" << QStringList{};
        QTest::newRow("date moved") << "date J1"
                                    << "" << QStringList{"J1", "J3", "J2"};
        QTest::newRow("deleted") << "delete J2"
                                 << "peugeot" << QStringList{"J1"};
    }
    void aListMadeAgainFollowsTheEdits()
    {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(QStringList, found);

        Workshop w;
        auto first = JobList::makeModel(*w.context);
        for (const char* seen : {"reprog", "peugeot", "maes", "vidange"})
            first->setQuery(QString::fromUtf8(seen));
        first->setQuery(QString());
        QCOMPARE(names(*first), (QStringList{"J3", "J2", "J1"}));

        if (change == "service J3")
            w.jobs.value("J3")->setService(QStringLiteral("Vidange"));
        else if (change == "brand")
            w.peugeot->setBrand(QStringLiteral("Opel"));
        else if (change == "owner")
            w.maes->setLastName(QStringLiteral("Dupuis"));
        else if (change == "date J1")
            w.jobs.value("J1")->setDate(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
        else if (change == "delete J2")
            w.context->remove(w.jobs.value("J2"));
        Workshop::settle();

        auto again = JobList::makeModel(*w.context);
        again->setQuery(query);
        QCOMPARE(names(*again), found);
        first->setQuery(query);
        QCOMPARE(names(*first), found);
    }

    // Each change reaches the rows once the context has posted it, and the selected record stays selected for as
    // long as it is listed, whatever moves around it.
    void followsTheStore_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("selectedAfter");

        const QStringList all{"J3", "J2", "J1"};
        QTest::newRow("insert newest") << ""
                                       << "insert" << all << QStringList{"J4", "J3", "J2", "J1"} << QStringList{"J1"};
        QTest::newRow("delete another") << ""
                                        << "delete J3" << all << QStringList{"J2", "J1"} << QStringList{"J1"};
        QTest::newRow("delete the selected") << ""
                                             << "delete J1" << all << QStringList{"J3", "J2"} << QStringList{};
        QTest::newRow("delete its vehicle") << ""
                                            << "delete vehicle" << all << QStringList{"J3"} << QStringList{};
        QTest::newRow("edit leaves the search")
            << "reprog"
            << "service J3" << QStringList{"J3", "J1"} << QStringList{"J1"} << QStringList{"J1"};
        QTest::newRow("edit enters the search")
            << "vidange"
            << "service J1" << QStringList{"J2"} << QStringList{"J2", "J1"} << QStringList{};
        QTest::newRow("edit moves the row") << ""
                                            << "date J1" << all << QStringList{"J1", "J3", "J2"} << QStringList{"J1"};
        QTest::newRow("vehicle edited") << "opel"
                                        << "brand" << QStringList{} << QStringList{"J2", "J1"} << QStringList{};
        QTest::newRow("owner edited") << "dupuis"
                                      << "owner" << QStringList{} << QStringList{"J3"} << QStringList{};
        QTest::newRow("accents and case ignored") << "MAES"
                                                  << "none" << QStringList{"J3"} << QStringList{"J3"} << QStringList{};
        QTest::newRow("search narrowed then cleared")
            << "peugeot"
            << "clear query" << QStringList{"J2", "J1"} << all << QStringList{"J1"};
        QTest::newRow("insert and edit in one turn")
            << ""
            << "insert and edit" << all << QStringList{"J2", "J4", "J3", "J1"} << QStringList{"J1"};
        QTest::newRow("insert after a deletion")
            << ""
            << "delete then insert" << all << QStringList{"J4", "J2", "J1"} << QStringList{"J1"};
    }
    void followsTheStore()
    {
        QFETCH(QString, query);
        QFETCH(QString, change);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, selectedAfter);

        Workshop w;
        auto model = jobList(*w.context);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QItemSelectionModel selection(model.get());
        selection.select(model->indexOf(w.jobs.value("J1").get()), QItemSelectionModel::ClearAndSelect);
        model->setQuery(query);
        QCOMPARE(names(*model), before);

        if (change == "insert") {
            w.addJob(QStringLiteral("J4"), w.audi, QStringLiteral("Vidange"), 4);
        } else if (change.startsWith("delete J")) {
            w.context->remove(w.jobs.value(change.mid(7)));
        } else if (change == "delete vehicle") {
            w.context->remove(w.peugeot);
        } else if (change == "service J3") {
            w.jobs.value("J3")->setService(QStringLiteral("Vidange"));
        } else if (change == "service J1") {
            w.jobs.value("J1")->setService(QStringLiteral("Vidange"));
        } else if (change == "date J1") {
            w.jobs.value("J1")->setDate(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
        } else if (change == "brand") {
            w.peugeot->setBrand(QStringLiteral("Opel"));
        } else if (change == "owner") {
            w.maes->setLastName(QStringLiteral("Dupuis"));
        } else if (change == "clear query") {
            model->setQuery(QString());
        } else if (change == "delete then insert") {
            w.context->remove(w.jobs.value("J3"));
            Workshop::settle();
            w.addJob(QStringLiteral("J4"), w.audi, QStringLiteral("Vidange"), 4);
            w.jobs.value("J1")->setService(QStringLiteral("Contrôle"));
        } else if (change == "insert and edit") {
            w.addJob(QStringLiteral("J4"), w.audi, QStringLiteral("Vidange"), 4);
            w.jobs.value("J2")->setDate(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
        }
        Workshop::settle();
        QCOMPARE(names(*model), after);
        QCOMPARE(selected(selection), selectedAfter);
    }

    // An edit signals its own row and no other, the same for the records its text reads.
    void onlyTheChangedRowIsSignalled_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("a job") << "job" << QList<int>{1};
        QTest::newRow("its vehicle") << "vehicle" << QList<int>{1, 2};
        QTest::newRow("its owner") << "owner" << QList<int>{0};
        QTest::newRow("a field its text does not read") << "notes" << QList<int>{1};
    }
    void onlyTheChangedRowIsSignalled()
    {
        QFETCH(QString, change);
        QFETCH(QList<int>, rows);
        Workshop w;
        auto model = jobList(*w.context);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

        if (change == "job")
            w.jobs.value("J2")->setService(QStringLiteral("Diagnostic"));
        else if (change == "vehicle")
            w.peugeot->setPlate(QStringLiteral("2-ZZZ-999"));
        else if (change == "owner")
            w.maes->setFirstName(QStringLiteral("Anne"));
        else
            w.jobs.value("J2")->setNotes(QStringLiteral("J2 bis"));
        Workshop::settle();

        QList<int> signalled;
        for (const QList<QVariant>& arguments : changed) {
            const auto first = arguments.at(0).value<QModelIndex>().row();
            const auto last = arguments.at(1).value<QModelIndex>().row();
            for (int row = first; row <= last; ++row)
                signalled << row;
        }
        std::sort(signalled.begin(), signalled.end());
        QCOMPARE(signalled, rows);
        QCOMPARE(inserted.count() + removed.count() + moved.count() + layout.count() + reset.count(), 0);
    }

    // The screen's filter comes before the search; records that sort equal keep the store's order.
    void filterAndStableSort_data()
    {
        QTest::addColumn<bool>("onlyPaid");
        QTest::addColumn<bool>("byService");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("onceJ1IsPaid");
        const QStringList storeOrder{"J1", "J2", "J3", "J4"};
        const QStringList byService{"J1", "J3", "J2", "J4"};
        QTest::newRow("store order") << false << false << storeOrder << storeOrder;
        QTest::newRow("by service, ties in store order") << false << true << byService << byService;
        QTest::newRow("paid only") << true << false << QStringList{"J2", "J3"} << QStringList{"J1", "J2", "J3"};
        QTest::newRow("paid only, by service")
            << true << true << QStringList{"J3", "J2"} << QStringList{"J1", "J3", "J2"};
    }
    void filterAndStableSort()
    {
        QFETCH(bool, onlyPaid);
        QFETCH(bool, byService);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, onceJ1IsPaid);
        Workshop w;
        w.addJob(QStringLiteral("J4"), w.audi, QStringLiteral("Vidange"), 4);
        w.jobs.value("J2")->setPaid(true);
        w.jobs.value("J3")->setPaid(true);
        Workshop::settle();
        RecordListModel model(*w.context, RecordListModel::setup<Job>(jobText, RecordReaders::jobsReading));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (onlyPaid)
            model.setFilter<Job>([](const Job& job) { return job.paid(); });
        if (byService)
            model.setLessThan<Job>([](const Job& a, const Job& b) { return a.service() < b.service(); });
        QCOMPARE(names(model), expected);

        // The filter follows the records too.
        w.jobs.value("J1")->setPaid(true);
        Workshop::settle();
        QCOMPARE(names(model), onceJ1IsPaid);
    }

    // Keys that share their first eight bytes are still ordered by the bytes that follow; equal keys follow the
    // order the setup gives, else the store's, when the list is made and when an edit moves a row.
    void sortKeysPastTheirFirstBytes_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("newestFirst");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("onceJ4IsReprogrammed");
        const QStringList storeOrder{"J1", "J3", "J2", "J4"};
        const QStringList storeOrderAfter{"J1", "J3", "J4", "J2"};
        const QStringList newest{"J3", "J1", "J4", "J2"};
        const QStringList newestAfter{"J4", "J3", "J1", "J2"};
        QTest::newRow("shared first bytes, store order")
            << QByteArray("Services") << false << storeOrder << storeOrderAfter;
        QTest::newRow("shared first bytes, newest first") << QByteArray("Services") << true << newest << newestAfter;
        QTest::newRow("short keys, store order") << QByteArray() << false << storeOrder << storeOrderAfter;
        QTest::newRow("short keys, newest first") << QByteArray() << true << newest << newestAfter;
    }
    void sortKeysPastTheirFirstBytes()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(bool, newestFirst);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, onceJ4IsReprogrammed);
        Workshop w;
        w.addJob(QStringLiteral("J4"), w.audi, QStringLiteral("Vidange"), 4);
        Workshop::settle();
        auto setup = RecordListModel::setup<Job>(jobText, RecordReaders::jobsReading);
        setup.sortKey
            = [prefix](const Record& record) { return prefix + static_cast<const Job&>(record).service().toUtf8(); };
        if (newestFirst)
            setup.lessThan = [](const Record& a, const Record& b) {
                return static_cast<const Job&>(a).moment() > static_cast<const Job&>(b).moment();
            };
        RecordListModel model(*w.context, std::move(setup));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(names(model), expected);

        w.jobs.value("J4")->setService(QStringLiteral("Reprogrammation"));
        Workshop::settle();
        QCOMPARE(names(model), onceJ4IsReprogrammed);
    }

    // Records edited together in one turn each take their place, whether the others' keys are already new or not.
    void severalEditsInOneTurn_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("order reversed") << QList<int>{10, 12, 14, 16} << QList<int>{16, 14, 12, 10}
                                        << QStringList{"J4", "J3", "J2", "J1"};
        QTest::newRow("two crossing far apart")
            << QList<int>{10, 12, 14, 16, 18, 20, 22} << QList<int>{10, 19, 14, 16, 18, 20, 15}
            << QStringList{"J1", "J3", "J7", "J4", "J5", "J2", "J6"};
    }
    void severalEditsInOneTurn()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        // Keys that share their first eight bytes, so that the bytes that follow order them.
        const auto service = [](int number) { return QStringLiteral("Services %1").arg(number); };
        std::vector<std::shared_ptr<Job>> jobs;
        for (int i = 0; i < before.size(); ++i) {
            auto& job = jobs.emplace_back(std::make_shared<Job>());
            job->setNotes(QStringLiteral("J%1").arg(i + 1));
            job->setService(service(before.at(i)));
            context->insert(job);
        }
        Workshop::settle();
        // Two lists that share their keys: the second places its rows once the first has made the new keys.
        auto setup = RecordListModel::setup<Job>(jobText, RecordReaders::jobsReading);
        setup.sortKey = [](const Record& record) { return static_cast<const Job&>(record).service().toUtf8(); };
        setup.sharedKeys = QStringLiteral("byService");
        RecordListModel first(*context, setup);
        RecordListModel second(*context, setup);
        QAbstractItemModelTester tester(&second, QAbstractItemModelTester::FailureReportingMode::QtTest);

        for (int i = 0; i < after.size(); ++i)
            jobs[size_t(i)]->setService(service(after.at(i)));
        Workshop::settle();
        QCOMPARE(names(first), expected);
        QCOMPARE(names(second), expected);
    }

    // A deleted record stays valid while its row is listed, and the list lets it go once the row is gone.
    void aDeletedRecordLivesUntilItsRowGoes()
    {
        Workshop w;
        auto model = jobList(*w.context);
        std::weak_ptr<Job> first = w.jobs.take("J1");
        std::weak_ptr<Job> second = w.jobs.take("J2");
        // Two of the three: the context then drops them from its table at once.
        w.context->remove(first.lock());
        w.context->remove(second.lock());
        QCOMPARE(names(*model), (QStringList{"J3", "J2", "J1"}));
        QCOMPARE(model->at<Job>(1)->notes(), QStringLiteral("J2"));
        QVERIFY(model->at<Job>(2)->isDeleted());

        Workshop::settle();
        QCOMPARE(names(*model), (QStringList{"J3"}));
        QVERIFY(first.expired());
        QVERIFY(second.expired());
    }

    // A list's search keeps following its records through many edits, as the keys of the edited ones make room for
    // the new ones, whether the keys are shared with the next lists or kept by the list alone.
    void searchesThroughManyEdits_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared keys") << true;
        QTest::newRow("keys of the list") << false;
    }
    void searchesThroughManyEdits()
    {
        QFETCH(bool, shared);
        Workshop w;
        auto model = shared ? JobList::makeModel(*w.context) : jobList(*w.context);
        const QString filler(3000, u'x');
        for (int round = 0; round < 60; ++round) {
            const QString word = QStringLiteral("alpha%1y").arg(round);
            w.jobs.value(QString::fromUtf8(round % 2 ? "J1" : "J2"))->setService(word + filler);
            Workshop::settle();
            model->setQuery(word);
            QCOMPARE(names(*model), (QStringList{round % 2 ? "J1" : "J2"}));
            model->setQuery(QStringLiteral("alpha%1y").arg(round - 2));
            QCOMPARE(names(*model), QStringList());
            model->setQuery(QStringLiteral("maes"));
            QCOMPARE(names(*model), (QStringList{"J3"}));
        }
        model->setQuery(QStringLiteral("peugeot"));
        QCOMPARE(names(*model), (QStringList{"J2", "J1"}));
    }

    // A list longer than a screen is shown with its first rows in order before the others, and so are the rows of a
    // search made before every row was put in order: whatever reads or changes the rows, at once or after the events,
    // meets the order of the whole sort, equal keys in the store's order.
    void longListInOrderWhateverComesFirst_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("count");
        QTest::newRow("every row read") << QStringList{} << 1200;
        QTest::newRow("the last row's record") << QStringList{"last"} << 1200;
        QTest::newRow("the row of the last record") << QStringList{"rowOf"} << 1200;
        QTest::newRow("a search") << QStringList{"narrow"} << 1200;
        QTest::newRow("an edit") << QStringList{"edit"} << 1200;
        QTest::newRow("the events run") << QStringList{"events"} << 1200;
        // Past the first rows, more than a piece put in order at a time.
        QTest::newRow("a longer list, the events run") << QStringList{"events"} << 9000;
        QTest::newRow("a longer list, a wide search, then the events run") << QStringList{"wide", "events"} << 9000;
        QTest::newRow("a longer list ranked apart, the events run") << QStringList{"ranked", "events"} << 9000;
        QTest::newRow("a longer list ranked apart, a wide search, then the events run")
            << QStringList{"ranked", "wide", "events"} << 9000;
        QTest::newRow("a wide search, then its last row") << QStringList{"wide", "last"} << 1200;
        QTest::newRow("a wide search, then the row of its last record") << QStringList{"wide", "rowOf"} << 1200;
        QTest::newRow("a wide search, then the events run") << QStringList{"wide", "events"} << 1200;
        QTest::newRow("a wide search, then a narrower one") << QStringList{"wide", "narrow"} << 1200;
        QTest::newRow("a wide search, then none") << QStringList{"wide", "none", "last"} << 1200;
        QTest::newRow("a wide search, then an edit") << QStringList{"wide", "edit"} << 1200;
        QTest::newRow("a wide search, then none, then an edit") << QStringList{"wide", "none", "edit"} << 1200;
        QTest::newRow("a wide search watched as the rows change") << QStringList{"watched", "wide", "none"} << 1200;
        QTest::newRow("a narrow search, then a wide one, watched")
            << QStringList{"narrow", "watched", "wide", "events"} << 1200;
        QTest::newRow("a narrow search, then a wide one, its new rows read at once")
            << QStringList{"narrow", "cached", "wide", "last"} << 1200;
        QTest::newRow("a filter, its first rows shown, then none")
            << QStringList{"filtered", "shown", "unfiltered", "last"} << 1200;
        QTest::newRow("a record added before the rest is in order") << QStringList{"added", "last"} << 9000;
        QTest::newRow("a record added as the events run") << QStringList{"events", "added", "events"} << 9000;
        QTest::newRow("a wide search, then a record added, then none")
            << QStringList{"wide", "added", "none", "last"} << 1200;
        QTest::newRow("a record added, watched, then an edit") << QStringList{"watched", "added", "edit"} << 1200;
    }
    void longListInOrderWhateverComesFirst()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, count);
        Workshop w;
        // In the store's order: the workshop's three jobs, then pairs of jobs of one service, shuffled.
        QList<std::pair<QString, QString>> stored{
            {"J1", "Reprogrammation"}, {"J2", "Vidange"}, {"J3", "Reprogrammation"}};
        for (int i = 0; i < count; ++i) {
            const QString service = QStringLiteral("Service %1").arg((i * 37) % (count / 2), 4, 10, QChar(u'0'));
            const QString name = QStringLiteral("K%1").arg(i);
            w.addJob(name, i % 2 ? w.audi : w.peugeot, service, 1 + i % 28);
            stored.append({name, service});
        }
        Workshop::settle();
        // The services' keys share their first bytes ("Service "), so that the rows are told apart by their keys
        // throughout; ranked apart, the keys leave those bytes out, and most differ in their ranks.
        const bool rankedApart = steps.contains(QStringLiteral("ranked"));
        const auto keyOf = [rankedApart](const QString& service) {
            return rankedApart && service.startsWith(QStringLiteral("Service ")) ? service.mid(8) : service;
        };
        QString query;
        QString from;
        // The jobs in the whole sort's order that the query finds by their service, from that service on.
        const auto expected = [&stored, &query, &from, &keyOf] {
            QList<std::pair<QString, QString>> jobs = stored;
            jobs.removeIf(
                [&](const auto& job) { return !job.second.contains(query, Qt::CaseInsensitive) || job.second < from; });
            std::stable_sort(jobs.begin(), jobs.end(),
                [&keyOf](const auto& a, const auto& b) { return keyOf(a.second) < keyOf(b.second); });
            QStringList order;
            for (const auto& job : jobs)
                order << job.first;
            return order;
        };
        auto setup = RecordListModel::setup<Job>(jobText, RecordReaders::jobsReading);
        setup.sortKey
            = [keyOf](const Record& record) { return keyOf(static_cast<const Job&>(record).service()).toUtf8(); };
        RecordListModel model(*w.context, std::move(setup));
        std::unique_ptr<QAbstractItemModelTester> watching;
        // What a view that reads the rows as they come, and again as they are said to change, would show.
        QHash<QPersistentModelIndex, QString> shown;
        const auto show = [&model, &shown](int first, int last) {
            for (int row = first; row <= last; ++row)
                shown.insert(QPersistentModelIndex(model.index(row)), model.at<Job>(row)->notes());
        };

        for (const QString& step : steps) {
            if (step == QLatin1String("last")) {
                QCOMPARE(model.at<Job>(model.rowCount() - 1)->notes(), expected().last());
            } else if (step == QLatin1String("rowOf")) {
                QCOMPARE(model.rowOf(w.jobs.value(expected().last()).get()), model.rowCount() - 1);
            } else if (step == QLatin1String("narrow") || step == QLatin1String("wide")
                || step == QLatin1String("none")) {
                // Two hundred jobs at most, fewer than the first rows; a thousand services' jobs; all.
                query = step == QLatin1String("narrow") ? QStringLiteral("service 05")
                    : step == QLatin1String("wide")     ? QStringLiteral("service 0")
                                                        : QString();
                model.setQuery(query);
                QCOMPARE(model.rowCount(), expected().size());
            } else if (step == QLatin1String("added")) {
                // Among the keys of the others, and found by the wide search.
                const QString service = QStringLiteral("Service 0123");
                w.addJob(QStringLiteral("Added"), w.audi, service, 5);
                stored.append({QStringLiteral("Added"), service});
                Workshop::settle();
                QCOMPARE(model.rowCount(), expected().size());
            } else if (step == QLatin1String("edit")) {
                const QString first = expected().first();
                w.jobs.value(first)->setService(QStringLiteral("Zéro"));
                Workshop::settle();
                for (auto& job : stored) {
                    if (job.first == first)
                        job.second = QStringLiteral("Zéro");
                }
            } else if (step == QLatin1String("events")) {
                // Each timer comes after the list's own of the same pause, set before it once the events waiting
                // now are handled, and so after each of its turns.
                for (int turn = 0; turn < 4; ++turn) {
                    QCoreApplication::processEvents();
                    QTimer after;
                    after.setSingleShot(true);
                    QSignalSpy timedOut(&after, &QTimer::timeout);
                    after.start(LibrarySearch::Tuning::readingPause);
                    QVERIFY(timedOut.wait());
                }
            } else if (step == QLatin1String("filtered") || step == QLatin1String("unfiltered")) {
                from = step == QLatin1String("filtered") ? QStringLiteral("Service 0500") : QString();
                model.setRecordFilter(
                    [from](const Record& record) { return static_cast<const Job&>(record).service() >= from; });
                QCOMPARE(model.rowCount(), expected().size());
            } else if (step == QLatin1String("shown")) {
                // A screen of rows, read again when they are said to change.
                show(0, 19);
                connect(&model, &QAbstractItemModel::dataChanged, &model,
                    [&show](const QModelIndex& first, const QModelIndex& last) { show(first.row(), last.row()); });
            } else if (step == QLatin1String("cached")) {
                connect(&model, &QAbstractItemModel::rowsInserted, &model,
                    [&show](const QModelIndex&, int first, int last) { show(first, last); });
                connect(&model, &QAbstractItemModel::dataChanged, &model,
                    [&show](const QModelIndex& first, const QModelIndex& last) { show(first.row(), last.row()); });
            } else if (step == QLatin1String("watched")) {
                // Reads the rows around each change as it is announced.
                watching = std::make_unique<QAbstractItemModelTester>(
                    &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            }
        }
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(names(model), expected());
        for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
            if (it.key().isValid())
                QCOMPARE(model.at<Job>(it.key().row())->notes(), it.value());
        }
    }

    // A record added to a long list takes its place among the rows, told apart from a few of them: the list is not
    // sorted again, which would cost the window more at each new record as the library grows.
    void anAddedRecordTakesItsPlace()
    {
        Workshop w;
        constexpr int count = 4000;
        for (int i = 0; i < count; ++i) {
            w.addJob(QStringLiteral("K%1").arg(i), w.audi,
                QStringLiteral("Service %1").arg((i * 37) % count, 4, 10, QChar(u'0')), 1 + i % 28);
        }
        Workshop::settle();
        // Without a sort key every two records are compared by their service.
        int compared = 0;
        auto setup = RecordListModel::setup<Job>(jobText, RecordReaders::jobsReading);
        setup.lessThan = [&compared](const Record& a, const Record& b) {
            ++compared;
            return static_cast<const Job&>(a).service() < static_cast<const Job&>(b).service();
        };
        RecordListModel model(*w.context, std::move(setup));
        QCOMPARE(model.rowCount(), count + 3);
        QCOMPARE(model.at<Job>(count + 2)->notes(), QStringLiteral("J2"));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        compared = 0;
        w.addJob(QStringLiteral("Added"), w.peugeot, QStringLiteral("Service 2000"), 9);
        Workshop::settle();
        QVERIFY2(compared < 100, qPrintable(QStringLiteral("%1 comparisons").arg(compared)));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(layout.count() + reset.count(), 0);
        // After the record of the same service already there, which came first in the store.
        const int row = model.rowOf(w.jobs.value(QStringLiteral("Added")).get());
        QCOMPARE(inserted.first().at(1).toInt(), row);
        QCOMPARE(model.at<Job>(row - 1)->service(), QStringLiteral("Service 2000"));
        QCOMPARE(model.at<Job>(row + 1)->service(), QStringLiteral("Service 2001"));
    }

    // A plate typed without its dashes still finds its vehicle where the screen asks for it.
    void compactFallback_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        QTest::newRow("direct") << false << "1-aaa" << 1;
        QTest::newRow("without dashes, asked") << true << "1aaa001" << 1;
        QTest::newRow("without dashes, not asked") << false << "1aaa001" << 0;
        QTest::newRow("only punctuation") << true << "--" << 0;
        QTest::newRow("owner's name") << true << "jean" << 1;
        // A text is first told apart by the bytes it holds: one letter, a letter no text holds, a digit that one text
        // holds, and one that shares its group of bytes with it without being in any text.
        QTest::newRow("one letter") << true << "p" << 1;
        QTest::newRow("one letter, no compact form") << false << "p" << 1;
        QTest::newRow("one letter with an accent") << true << "Ë" << 2;
        QTest::newRow("a letter no text holds") << true << "z" << 0;
        QTest::newRow("a digit held") << false << "3" << 1;
        QTest::newRow("a digit sharing its group") << false << "7" << 0;
        QTest::newRow("one byte of punctuation") << false << "-" << 1;
    }
    void compactFallback()
    {
        QFETCH(bool, compact);
        QFETCH(QString, query);
        QFETCH(int, count);
        Workshop w;
        RecordListModel model(*w.context,
            RecordListModel::setup<Vehicle>(
                [](const Vehicle& v) {
                    const auto owner = v.client();
                    return v.displayName() + u' ' + v.plate() + u' ' + (owner ? owner->fullName() : QString());
                },
                RecordReaders::vehiclesReading, compact));
        model.setQuery(QStringLiteral(" \t") + query + QStringLiteral(" "));
        QCOMPARE(model.rowCount(), count);
        QVERIFY(model.hasRecords());
    }
};

QTEST_GUILESS_MAIN(TestRecordListModel)
#include "tst_RecordListModel.moc"

/*
 * Tests an object that holds the section on show and one waiting record of each kind. Spies count
 * its change signals, so a test compares what a setter announced with what the getters return
 * afterwards. A call to open() must fill the record's slot and then ask for the section of its
 * kind, while a setter changes its own slot alone. The slots do not keep records alive, so tests
 * that read a record back hold it in a local variable. The last two tests check the texts and
 * icons of the sections and the posting of a search notification.
 */
#include "TestStore.h"

#include "environment/Navigator.h"
#include "kit/Icons.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/AppNotifications.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The choice is made at compile time: a billing document is built with a kind, here an invoice,
// and other types with no argument.
template <typename T> std::shared_ptr<T> record()
{
    if constexpr (std::is_same_v<T, BillingDocument>)
        return std::make_shared<BillingDocument>(DocumentKind::invoice);
    else
        return std::make_shared<T>();
}

// The spies connect as they are constructed, so signals sent before that are not counted.
struct Spies {
    explicit Spies(Navigator& navigator)
        : section(&navigator, &Navigator::sectionChanged), client(&navigator, &Navigator::clientChanged),
          vehicle(&navigator, &Navigator::vehicleChanged), job(&navigator, &Navigator::jobChanged),
          document(&navigator, &Navigator::documentChanged), expense(&navigator, &Navigator::expenseChanged)
    {
    }

    // Expected lists are read by position: {1, 2, 0, 0, 0, 0} means one section change and two
    // client changes. A spy added here shifts the lists in the tests.
    QList<int> counts() const
    {
        return {int(section.count()), int(client.count()), int(vehicle.count()), int(job.count()),
            int(document.count()), int(expense.count())};
    }

    QSignalSpy section, client, vehicle, job, document, expense;
};

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        const Navigator navigator;
        QVERIFY(!navigator.section());
        QVERIFY(!navigator.client());
        QVERIFY(!navigator.vehicle());
        QVERIFY(!navigator.job());
        QVERIFY(!navigator.document());
        QVERIFY(!navigator.expense());
    }

    void aSlotNotifiesOnlyItsOwnRealChanges()
    {
        Navigator navigator;
        Spies spies(navigator);
        const auto first = record<Job>();
        const auto second = record<Job>();

        navigator.setJob(first);
        QCOMPARE(spies.counts(), QList<int>({0, 0, 0, 1, 0, 0}));
        // Setting the record already held is no change, so the count stays at 1.
        navigator.setJob(first);
        QCOMPARE(spies.counts(), QList<int>({0, 0, 0, 1, 0, 0}));
        navigator.setJob(second);
        QCOMPARE(spies.counts(), QList<int>({0, 0, 0, 2, 0, 0}));
        QCOMPARE(navigator.job(), second);
        // The first null empties the slot and is counted; the second finds it empty, so the count
        // ends at 3.
        navigator.setJob(nullptr);
        navigator.setJob(nullptr);
        QCOMPARE(spies.counts(), QList<int>({0, 0, 0, 3, 0, 0}));

        // Four calls make two signals, one for jobs and one for none, and the job count stays at
        // 3.
        navigator.setSection(AppSection::jobs);
        navigator.setSection(AppSection::jobs);
        navigator.setSection(std::nullopt);
        navigator.setSection(std::nullopt);
        QCOMPARE(spies.counts(), QList<int>({2, 0, 0, 3, 0, 0}));
    }

    void openFillsTheSlotBeforeRequestingTheSection()
    {
        Navigator navigator;
        const auto vehicle = record<Vehicle>();
        std::shared_ptr<Vehicle> waitingWhenRequested;
        // The slot is read while the section's signal is being delivered, when a listener would
        // look. If the section were announced first, this would be null and the last comparison
        // would fail.
        connect(&navigator, &Navigator::sectionChanged, this, [&] { waitingWhenRequested = navigator.vehicle(); });
        navigator.open(vehicle);
        QCOMPARE(navigator.section(), std::optional<AppSection>(AppSection::vehicles));
        QCOMPARE(waitingWhenRequested, vehicle);
    }

    void eachKindOpensItsSection()
    {
        Navigator navigator;
        const auto client = record<Client>();
        const auto vehicle = record<Vehicle>();
        const auto job = record<Job>();
        const auto document = record<BillingDocument>();
        const auto expense = record<Expense>();
        navigator.open(client);
        QCOMPARE(navigator.section(), std::optional<AppSection>(AppSection::clients));
        navigator.open(vehicle);
        QCOMPARE(navigator.section(), std::optional<AppSection>(AppSection::vehicles));
        navigator.open(job);
        QCOMPARE(navigator.section(), std::optional<AppSection>(AppSection::jobs));
        navigator.open(document);
        QCOMPARE(navigator.section(), std::optional<AppSection>(AppSection::billing));
        navigator.open(expense);
        QCOMPARE(navigator.section(), std::optional<AppSection>(AppSection::accounting));
        // The slots are read after all five calls: opening a record of one kind must leave those
        // of the other kinds in place.
        QCOMPARE(navigator.client(), client);
        QCOMPARE(navigator.vehicle(), vehicle);
        QCOMPARE(navigator.job(), job);
        QCOMPARE(navigator.document(), document);
        QCOMPARE(navigator.expense(), expense);
    }

    void aSecondRequestForTheSameSectionOnlyChangesTheSlot()
    {
        Navigator navigator;
        Spies spies(navigator);
        // Both clients are temporaries freed at the end of their statement, yet the second still
        // counts as a change, since it is a new record. The section is already clients and stays
        // silent.
        navigator.open(record<Client>());
        navigator.open(record<Client>());
        QCOMPARE(spies.counts(), QList<int>({1, 2, 0, 0, 0, 0}));
    }

    void aRecordGoneMeanwhileReadsAsAnEmptySlot()
    {
        Navigator navigator;
        Spies spies(navigator);
        auto expense = record<Expense>();
        navigator.open(expense);
        QCOMPARE(navigator.expense(), expense);
        // This was the last owner of the record, so it is freed here; the slot must notice without
        // being told.
        expense.reset();
        QVERIFY(!navigator.expense());
        // Absent to absent is no change.
        navigator.setExpense(nullptr);
        QCOMPARE(spies.expense.count(), 1);
        navigator.setExpense(record<Expense>());
        QCOMPARE(spies.expense.count(), 2);
    }

    // A record deleted from its store while it waits in a slot reads as none, as one that was freed does.
    void aRecordDeletedFromItsStoreReadsAsAnEmptySlot()
    {
        QTemporaryDir dir;
        const auto context = TestStore::open(dir.path());
        QVERIFY(context);
        Navigator navigator;
        auto client = record<Client>();
        auto vehicle = record<Vehicle>();
        client->appendVehicle(vehicle);
        context->insert(client);
        navigator.open(vehicle);
        navigator.open(client);
        // The test still owns both records, so it is the removal that empties the slots, the
        // vehicle's too, as it belongs to the client.
        context->remove(client);
        QVERIFY(!navigator.client());
        QVERIFY(!navigator.vehicle());
        // The spy starts after the removal and sees two calls: null onto an empty slot, then the
        // removed client, which counts as none as well. Neither may signal.
        QSignalSpy clientChanged(&navigator, &Navigator::clientChanged);
        navigator.setClient(nullptr);
        QCOMPARE(clientChanged.count(), 0);
        navigator.setClient(client);
        QVERIFY(!navigator.client());
        QCOMPARE(clientChanged.count(), 0);
    }

    void sections()
    {
        // The texts below are matched to the sections by position, so a new section needs its
        // entry at the same place in both lists, and the count of 7 raised.
        const auto cases = allCases<AppSection>();
        QCOMPARE(int(cases.size()), 7);
        const QStringList raws = {"dashboard", "clients", "vehicles", "jobs", "agenda", "billing", "accounting"};
        const QStringList titles
            = {"Tableau de bord", "Clients", "Véhicules", "Interventions", "Agenda", "Facturation", "Comptabilité"};
        for (std::size_t i = 0; i < cases.size(); ++i) {
            QCOMPARE(rawText(cases[i]), raws.at(int(i)));
            QCOMPARE(sectionTitle(cases[i]), titles.at(int(i)));
            QVERIFY2(Icons::glyph(sectionSystemImage(cases[i])), qPrintable(sectionSystemImage(cases[i])));
            QCOMPARE(fromRawText<AppSection>(raws.at(int(i))), std::optional<AppSection>(cases[i]));
        }
        QCOMPARE(sectionSystemImage(AppSection::clients), QStringLiteral("person.2.fill"));
        // Reading a section back needs the exact text: a capital or a leading space gives none.
        QVERIFY(!fromRawText<AppSection>(u"Clients"));
        QVERIFY(!fromRawText<AppSection>(u" clients"));
    }

    void searchNotificationReachesItsListeners()
    {
        QCOMPARE(AppNotifications::mervSearch, QStringLiteral("mervSearch"));
        // The notifications object is shared by the whole process, so the spy is connected just
        // before the post. The text posted is the signal's first argument.
        QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);
        AppNotifications::shared().post(AppNotifications::mervSearch);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("mervSearch"));
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_Navigator.moc"

#include "TestStore.h"
#include "model/ModelContext.h"
#include "platform/Processors.h"
#include "queries/SearchWorkers.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

#include <sched.h>

namespace {

// Keeps the calling thread, and the threads it makes, on the first count processors it may use, and gives it back
// its processors when it goes.
class Affinity {
public:
    explicit Affinity(int count)
    {
        CPU_ZERO(&m_before);
        sched_getaffinity(0, sizeof(m_before), &m_before);
        cpu_set_t kept;
        CPU_ZERO(&kept);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &kept);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof(kept), &kept);
    }
    ~Affinity() { sched_setaffinity(0, sizeof(m_before), &m_before); }
    Affinity(const Affinity&) = delete;
    Affinity& operator=(const Affinity&) = delete;

    int before() const { return CPU_COUNT(&m_before); }

private:
    cpu_set_t m_before;
};

} // namespace

class tst_SearchWorkers : public QObject {
    Q_OBJECT

private slots:
    // A program started on fewer processors than the machine has shares a search among those it may use only.
    void sizedForTheProcessorsItMayUse_data()
    {
        QTest::addColumn<int>("processors");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }
    void sizedForTheProcessorsItMayUse()
    {
        QFETCH(int, processors);
        const Affinity affinity(processors);
        if (affinity.before() < processors)
            QSKIP("This machine lets the test use fewer processors.");
        QCOMPARE(Processors::usable(), processors);
        SearchWorkers workers;
        QCOMPARE(workers.helpersFor(1000), size_t(processors));
        QCOMPARE(workers.helpersFor(1), size_t(1));

        // Every part is done once, whatever the count of threads.
        std::vector<std::atomic<int>> calls(5);
        workers.run(calls.size(), [&calls](size_t helper) { ++calls[helper]; });
        for (const auto& count : calls)
            QCOMPARE(count.load(), 1);
    }

    // The workers belong to the context whose records they search: one set per context, gone with it.
    void ownedByTheContext()
    {
        QTemporaryDir folder;
        auto context = TestStore::open(folder.path());
        QVERIFY(context);
        QPointer<SearchWorkers> workers = &SearchWorkers::of(*context);
        QCOMPARE(&SearchWorkers::of(*context), workers.data());
        QTemporaryDir otherFolder;
        const auto other = TestStore::open(otherFolder.path());
        QVERIFY(other);
        QVERIFY(&SearchWorkers::of(*other) != workers.data());
        context.reset();
        QVERIFY(workers.isNull());
    }
};

QTEST_GUILESS_MAIN(tst_SearchWorkers)
#include "tst_SearchWorkers.moc"

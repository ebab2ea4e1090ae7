#include "platform/BackgroundWork.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The nice value of the thread that asks.
int threadNiceness()
{
    return getpriority(PRIO_PROCESS, id_t(gettid()));
}

} // namespace

class TestBackgroundWork : public QObject {
    Q_OBJECT

private slots:
    // The pool's threads give way to the window's; a task that the main thread waits for before it started runs there,
    // and the main thread keeps its place.
    void tasksGiveWayButNotTheWindow()
    {
        QThreadPool& pool = BackgroundWork::pool();
        const int window = threadNiceness();
        const auto ofTask = [] {
            BackgroundWork::yieldToWindow();
            return std::pair(threadNiceness(), QThread::currentThread());
        };
        const auto [onPool, poolThread] = QtConcurrent::run(&pool, ofTask).result();
        QVERIFY(poolThread != QThread::currentThread());
        QCOMPARE(onPool, std::min(window + BackgroundWork::niceness, 19));

        // Every thread of the pool held, the next task waits for one until the main thread runs it itself.
        QSemaphore release;
        QSemaphore started;
        std::vector<QFuture<void>> holding;
        for (int i = 0; i < pool.maxThreadCount(); ++i) {
            holding.push_back(QtConcurrent::run(&pool, [&] {
                started.release();
                release.acquire();
            }));
        }
        started.acquire(pool.maxThreadCount());
        QFuture<std::pair<int, QThread*>> waited = QtConcurrent::run(&pool, ofTask);
        const auto [onMain, mainThread] = waited.result();
        release.release(pool.maxThreadCount());
        for (QFuture<void>& future : holding)
            future.waitForFinished();
        QCOMPARE(mainThread, QThread::currentThread());
        QCOMPARE(onMain, window);
        QCOMPARE(threadNiceness(), window);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_BackgroundWork.moc"

/*
 * Trims the C library's heaps, at once or when the application's thread is about to wait, and caps
 * their number; without glibc nothing is trimmed or capped. A deferred request raises a flag,
 * queues a call to the application's thread, hooks that thread's next wait and from there hands
 * the trim to the thread pool.
 */
#include "FreedMemory.h"

// Included first where it exists: __GLIBC__, tested below, is defined only by the C library's own headers.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace FreedMemory {

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {

std::atomic<bool> asked = false;

void giveBackIfAsked()
{
    // Lowered before the trim starts, so that a request made while it runs schedules another.
    if (asked.exchange(false))
        QThreadPool::globalInstance()->start(&giveBack);
}

} // namespace

void giveBackWhenIdle()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || asked.exchange(true))
        return;
    // Queued because QAbstractEventDispatcher::instance() gives the dispatcher of the thread that
    // calls it.
    QMetaObject::invokeMethod(
        application,
        [] {
            QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            if (!dispatcher) {
                // Left raised, the flag would make every later request return early.
                asked = false;
                return;
            }
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &giveBackIfAsked,
                Qt::SingleShotConnection);
        },
        Qt::QueuedConnection);
}

void limitHeaps(int count)
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, std::max(1, count));
#else
    (void)count;
#endif
}

} // namespace FreedMemory

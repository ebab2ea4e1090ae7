#include "BackgroundWork.h"

#include "Processors.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace BackgroundWork {

QThreadPool& pool()
{
    // Ends with the program, its threads joined.
    struct Pool : QThreadPool {
        Pool() { setMaxThreadCount(Processors::usable()); }
    };
    static Pool shared;
    return shared;
}

bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void yieldToWindow()
{
    thread_local bool yielded = false;
    if (yielded)
        return;
    if (!QCoreApplication::instance() || onWindowThread())
        return;
    yielded = true;
    // On Linux the nice value is the thread's own. A thread that cannot be lowered simply goes on as it is.
    const id_t thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        (void)setpriority(PRIO_PROCESS, thread, std::min(current + niceness, 19));
}

} // namespace BackgroundWork

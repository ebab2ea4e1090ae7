#include "Processors.h"

#include <QThread>

#include <algorithm>
#include <cerrno>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Processors {

namespace {

// Far enough below the window's thread that a busy one keeps nearly all of its processor, yet not idle: a worker the
// window waits for still moves on a processor shared with other programs.
constexpr int belowWindow = 10;
constexpr int lowestNice = 19;

} // namespace

int usable()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, QThread::idealThreadCount());
}

void lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // Linux keeps a nice value per thread, which a new thread takes from the one that made it: the window's, for the
    // workers. The thread's id names it.
    const auto thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < lowestNice)
        setpriority(PRIO_PROCESS, thread, std::min(lowestNice, current + belowWindow));
}

} // namespace Processors

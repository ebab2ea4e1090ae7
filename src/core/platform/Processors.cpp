/*
 * Asks the scheduler for this process's affinity mask first, and falls back to Qt's count when
 * that fails.
 */
#include "Processors.h"

#include <QThread>

#include <algorithm>

#include <sched.h>

namespace Processors {

int usable()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, QThread::idealThreadCount());
}

} // namespace Processors

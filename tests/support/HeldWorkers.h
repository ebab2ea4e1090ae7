#pragma once

#include "platform/BackgroundWork.h"

#include <QSemaphore>
#include <QThreadPool>

// Every thread of the work that can wait held, as long as this lives, as on a computer so busy with other programs that
// those threads, which give way to them, get no time at all: only the tasks they began before go on.
class HeldWorkers {
public:
    HeldWorkers() : m_threads(BackgroundWork::pool().maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            BackgroundWork::pool().start([this] {
                m_held.release();
                m_letGo.acquire();
            });
        }
        m_held.acquire(m_threads);
    }

    // The tasks queued meanwhile run before it returns.
    ~HeldWorkers()
    {
        m_letGo.release(m_threads);
        BackgroundWork::pool().waitForDone();
    }

    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

private:
    const int m_threads;
    QSemaphore m_held;
    QSemaphore m_letGo;
};

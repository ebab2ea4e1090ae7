/*
 * Two triggers share one check: a loop that arms itself again through the given delay, and the
 * application's activation, which passes a throttle.
 */
#include "UpdateSchedule.h"

#include "account/UpdateCheck.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

UpdateSchedule::UpdateSchedule(UpdateCheck& check, AppServices::Delay delay, QObject* parent)
    : QObject(parent), m_check(check), m_delay(std::move(delay))
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            becameActive();
    });
}

void UpdateSchedule::start()
{
    if (m_started)
        return;
    m_started = true;
    loop();
}

void UpdateSchedule::becameActive()
{
    // Not bound to the window: the check runs to its end on the process-wide state.
    m_check.check(activeThrottleSeconds);
}

QCoro::Task<void> UpdateSchedule::loop()
{
    // The schedule can be destroyed during the wait; the guard is then null and no member is
    // touched.
    QPointer<UpdateSchedule> self(this);
    co_await m_check.check(0);
    if (!self)
        co_return;
    // Armed once the check has ended, so the loop's own checks never overlap.
    m_delay(interval, this, [this] { loop(); });
}

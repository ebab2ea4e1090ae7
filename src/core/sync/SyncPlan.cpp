#include "SyncPlan.h"

#include <algorithm>
#include <cmath>

SyncPlan::SyncPlan(Pace pace, QObject* parent) : QObject(parent), m_pace(std::move(pace))
{
    m_retry.setSingleShot(true);
    m_check.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SyncPlan::retryDue);
    connect(&m_check, &QTimer::timeout, this, &SyncPlan::checkDue);
}

std::chrono::milliseconds SyncPlan::onTimers(std::chrono::seconds planned) const
{
    const double ms = double(std::chrono::milliseconds(planned).count()) * m_pace.timeScale;
    return std::chrono::milliseconds(std::max<qint64>(1, std::llround(ms)));
}

void SyncPlan::runStarted()
{
    m_retry.stop();
}

// Each run in a row with a setback waits longer than the one before; a run without one ends the series.
void SyncPlan::runEnded(const SyncRetry::Setback& setback, bool refusedForGood)
{
    m_refusedForGood = refusedForGood;
    if (setback.any)
        plan(setback);
    else
        clear();
}

// A try already planned keeps its time; a server that refuses where it could not be reached before holds the desk to
// it.
void SyncPlan::checkRefused(const SyncRetry::Setback& setback)
{
    if (!setback.any)
        return;
    if (m_retry.isActive())
        m_answered = m_answered || setback.answered;
    else
        plan(setback);
}

void SyncPlan::plan(const SyncRetry::Setback& setback)
{
    const std::chrono::seconds pause = SyncRetry::pause(m_pace.schedule, m_setbacksInRow++, setback);
    m_answered = setback.answered;
    m_retry.start(onTimers(pause));
    m_retryPause = pause;
    m_nextTry = QDateTime::currentDateTime().addSecs(pause.count());
    emit nextTryChanged();
}

void SyncPlan::clear()
{
    m_setbacksInRow = 0;
    m_answered = false;
    m_retry.stop();
    if (!m_nextTry)
        return;
    m_nextTry.reset();
    m_retryPause.reset();
    emit nextTryChanged();
}

void SyncPlan::startChecks()
{
    if (m_checking)
        return;
    m_checking = true;
    checkEnded();
}

void SyncPlan::stopChecks()
{
    m_checking = false;
    m_check.stop();
}

void SyncPlan::checkEnded()
{
    if (m_checking)
        m_check.start(onTimers(m_pace.checkEvery));
}

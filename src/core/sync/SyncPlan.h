#pragma once

#include "SyncRetry.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

// When the synchronisation talks to the account by itself: the run tried again after a refusal that may pass by
// itself (SyncRetry), and the checks of the server's head in between. One plan for both, so that nothing the desk
// learns sends a refused request before its time:
// - after a refusal from the server, the planned run is the next request: no check of the head goes out before it,
//   and no run is started for a save or a network that comes back; the checks take their pace again once a request
//   goes through;
// - after a server that could not be reached, the checks go on, and the first one answered brings the run forward;
// - after a refusal that will not pass by itself, nothing is started by itself until something changes (a change
//   made here, a new session).
class SyncPlan : public QObject {
    Q_OBJECT

public:
    struct Pace {
        SyncRetry::Schedule schedule;
        // The wait between the end of one check of the head and the next.
        std::chrono::seconds checkEvery = std::chrono::seconds(5);
        // How long a second of the plan lasts on its timers, in seconds; the whole-application tests compress the
        // plan with it.
        double timeScale = 1.0;
    };

    explicit SyncPlan(Pace pace, QObject* parent = nullptr);

    // A run starts: the one planned is no longer needed.
    void runStarted();
    // A run ended, with the refusals of it that may pass by themselves, and whether it met one that will not.
    void runEnded(const SyncRetry::Setback& setback, bool refusedForGood);
    // A check of the head was refused for a reason that may pass by itself: a step of the series, as a run's.
    void checkRefused(const SyncRetry::Setback& setback);
    // Something changed that a refusal for good did not see: a change made here, a new session.
    void changed() { m_refusedForGood = false; }

    // A run is planned after a refusal of the server: until then, the desk sends nothing by itself.
    bool holds() const { return m_retry.isActive() && m_answered; }
    bool retryPlanned() const { return m_retry.isActive(); }
    bool refusedForGood() const { return m_refusedForGood; }
    std::optional<QDateTime> nextTry() const { return m_nextTry; }
    std::optional<std::chrono::seconds> retryPause() const { return m_retryPause; }

    // The checks of the head, each one planned once the one before has ended.
    void startChecks();
    void stopChecks();
    void checkEnded();

signals:
    void retryDue();
    void checkDue();
    void nextTryChanged();

private:
    void plan(const SyncRetry::Setback& setback);
    void clear();
    std::chrono::milliseconds onTimers(std::chrono::seconds planned) const;

    Pace m_pace;
    QTimer m_retry;
    QTimer m_check;
    bool m_checking = false;
    int m_setbacksInRow = 0;
    bool m_answered = false;
    bool m_refusedForGood = false;
    std::optional<QDateTime> m_nextTry;
    std::optional<std::chrono::seconds> m_retryPause;
};

#pragma once

#include "environment/AppServices.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>

class UpdateCheck;

// When the main window looks for a newer version: at once, then 900 seconds after each check has ended, for as long
// as the schedule lives; and each time the application becomes active, unless a check began less than 120 seconds
// before (the check itself keeps that time).
class UpdateSchedule : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds interval{900};
    static constexpr double activeThrottleSeconds = 120;

    // The check must outlive the schedule. A missing delay waits on a real timer.
    UpdateSchedule(UpdateCheck& check, AppServices::Delay delay, QObject* parent = nullptr);

    // Starts the loop; a second call does nothing.
    void start();
    // The application became the active one.
    void becameActive();

private:
    QCoro::Task<void> loop();

    UpdateCheck& m_check;
    AppServices::Delay m_delay;
    bool m_started = false;
};

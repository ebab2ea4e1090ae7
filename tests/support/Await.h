#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <optional>
#include <utility>

// Runs the event loop until a task ends and gives its result; tests only. A task that never ends stops the test
// program after four minutes instead of hanging it: long past what a busy machine takes, short of a test's time limit.
namespace Await {

inline constexpr int hangMs = 240000;

template <typename T> T result(QCoro::Task<T>&& task)
{
    std::optional<T> value;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        value.emplace(co_await std::move(task));
        loop.quit();
    };
    auto running = run();
    if (!value) {
        QTimer::singleShot(hangMs, &loop, [] { qFatal("Await::result: the task did not end within four minutes"); });
        loop.exec();
    }
    return std::move(*value);
}

inline void done(QCoro::Task<void>&& task)
{
    bool finished = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        finished = true;
        loop.quit();
    };
    auto running = run();
    if (!finished) {
        QTimer::singleShot(hangMs, &loop, [] { qFatal("Await::done: the task did not end within four minutes"); });
        loop.exec();
    }
}

} // namespace Await

#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <optional>
#include <utility>

// Runs the event loop until a task ends and gives its result; tests only. A task that never ends stops the test
// program after 30 seconds instead of hanging it.
namespace Await {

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
        QTimer::singleShot(30000, &loop, [] { qFatal("Await::result: the task did not end within 30 seconds"); });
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
        QTimer::singleShot(30000, &loop, [] { qFatal("Await::done: the task did not end within 30 seconds"); });
        loop.exec();
    }
}

} // namespace Await

#include "SearchWorkers.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace SearchWorkers {

namespace {

// A piece is handed to the first thread that comes free: short, so that a thread that the system leaves waiting holds
// the others up little, and long enough that taking it costs nothing beside searching it.
constexpr size_t defaultPiece = 1024;

int processors()
{
    static const int count = std::max(1, QThread::idealThreadCount());
    return count;
}

// The calling thread searches a piece too: one worker fewer than the processors.
QThreadPool& pool()
{
    static QThreadPool* workers = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::max(1, processors() - 1));
        // Kept between two searches, which come at each key.
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *workers;
}

} // namespace

std::vector<std::pair<size_t, size_t>> pieces(size_t count, size_t pieceSize)
{
    const size_t size = pieceSize > 0 ? pieceSize : defaultPiece;
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t first = 0; first < count; first += size)
        runs.emplace_back(first, std::min(first + size, count));
    return runs;
}

size_t helpersFor(size_t pieceCount)
{
    return std::min(pieceCount, size_t(processors()));
}

void run(size_t count, const std::function<void(size_t helper)>& work)
{
    std::vector<QFuture<void>> started;
    started.reserve(count > 0 ? count - 1 : 0);
    for (size_t helper = 1; helper < count; ++helper)
        started.push_back(QtConcurrent::run(&pool(), [&work, helper] { work(helper); }));
    if (count > 0)
        work(0);
    for (QFuture<void>& future : started)
        future.waitForFinished();
}

} // namespace SearchWorkers

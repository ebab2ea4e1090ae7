#include "SearchWorkers.h"

#include "LibrarySearch.h"
#include "platform/Processors.h"

#include <QtConcurrent>

#include <algorithm>

SearchWorkers& SearchWorkers::of(ModelContext& context)
{
    return LibrarySearch::of(context).workers();
}

SearchWorkers::SearchWorkers(QObject* parent) : QObject(parent), m_processors(size_t(Processors::usable()))
{
    // The calling thread searches a piece too: one worker fewer than the processors.
    m_pool.setMaxThreadCount(int(std::max<size_t>(1, m_processors - 1)));
    // Kept between two searches, which come at each key.
    m_pool.setExpiryTimeout(-1);
}

SearchWorkers::~SearchWorkers()
{
    m_pool.waitForDone();
}

std::vector<std::pair<size_t, size_t>> SearchWorkers::pieces(size_t count, size_t pieceSize)
{
    const size_t size = pieceSize > 0 ? pieceSize : LibrarySearch::Tuning::recordsPerSearchPiece;
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t first = 0; first < count; first += size)
        runs.emplace_back(first, std::min(first + size, count));
    return runs;
}

size_t SearchWorkers::helpersFor(size_t pieceCount) const
{
    return std::min(pieceCount, m_processors);
}

void SearchWorkers::run(size_t count, const std::function<void(size_t helper)>& work)
{
    std::vector<QFuture<void>> started;
    started.reserve(count > 0 ? count - 1 : 0);
    for (size_t helper = 1; helper < count; ++helper) {
        // At the caller's priority: the caller waits for every piece a worker took.
        started.push_back(QtConcurrent::run(&m_pool, [&work, helper] { work(helper); }));
    }
    if (count > 0)
        work(0);
    for (QFuture<void>& future : started)
        future.waitForFinished();
}

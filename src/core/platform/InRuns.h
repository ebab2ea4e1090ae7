#pragma once

#include <QtConcurrent>

#include <algorithm>
#include <cstddef>
#include <vector>

// Calls work(run, first, end) for each run of at most perRun items of [0, count), run counting from 0 in the items'
// order. Several runs go to worker threads while the calling thread waits and takes its share; a single run is
// worked on the calling thread alone. Each item belongs to one run, so work may write what belongs to its items.
template <class Work> void inRuns(std::size_t count, std::size_t perRun, Work&& work)
{
    if (count <= perRun) {
        if (count > 0)
            work(std::size_t(0), std::size_t(0), count);
        return;
    }
    std::vector<std::size_t> runs;
    for (std::size_t first = 0; first < count; first += perRun)
        runs.push_back(first / perRun);
    QtConcurrent::blockingMap(runs, [&work, count, perRun](const std::size_t run) {
        work(run, run * perRun, std::min(count, (run + 1) * perRun));
    });
}

// How many runs inRuns makes of count items.
constexpr std::size_t runCount(std::size_t count, std::size_t perRun)
{
    return count == 0 ? 0 : (count + perRun - 1) / perRun;
}

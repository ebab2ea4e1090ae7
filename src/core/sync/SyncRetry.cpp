/*
 * Tells refusals worth another try from the rest, gathers those of a run in a Setback, and turns
 * that into a pause.
 */
#include "SyncRetry.h"

#include <algorithm>

namespace SyncRetry {

bool passes(const APIError& error)
{
    if (error.kind == APIError::Kind::network)
        return true;
    if (error.kind != APIError::Kind::server)
        return false;
    return error.status == 408 || error.status == 429 || (error.status >= 500 && error.status <= 599);
}

bool Setback::note(const APIError& error)
{
    if (!passes(error))
        return false;
    any = true;
    answered = answered || error.kind == APIError::Kind::server;
    if (error.retryAfter)
        asked = std::max(asked.value_or(0), *error.retryAfter);
    return true;
}

std::chrono::seconds pause(const Schedule& schedule, int earlier, const Setback& setback)
{
    std::chrono::seconds step = 5min;
    // With the default pauses, an earlier of 0 gives 5 s and 7 gives the last, 5 min.
    if (!schedule.pauses.empty())
        step = schedule.pauses.at(std::min<std::size_t>(std::size_t(std::max(earlier, 0)), schedule.pauses.size() - 1));
    if (!setback.asked)
        return step;
    // For a 30 s step, 3600 s asked gives 15 min and 0 gives 30 s.
    return std::max(step, std::min(std::chrono::seconds(*setback.asked), schedule.longestAsked));
}

} // namespace SyncRetry

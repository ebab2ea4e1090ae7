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
    if (error.retryAfter)
        asked = std::max(asked.value_or(0), *error.retryAfter);
    return true;
}

std::chrono::seconds pause(const Schedule& schedule, int earlier, const Setback& setback)
{
    if (setback.asked)
        // Asked for no pause at all, the server still gets a second.
        return std::clamp(std::chrono::seconds(*setback.asked), std::chrono::seconds(1), schedule.longestAsked);
    if (schedule.pauses.empty())
        return 5min;
    const auto step = std::min<std::size_t>(std::size_t(std::max(earlier, 0)), schedule.pauses.size() - 1);
    return schedule.pauses.at(step);
}

} // namespace SyncRetry

#pragma once

#include "account/APIError.h"

#include <chrono>
#include <optional>
#include <vector>

// When a run is tried again after the server refused something for a reason that passes by itself: it could not
// answer (a 5xx), asked for time (408, 429), or the exchange broke off or lasted too long. The pauses grow with each
// run in a row that meets such a refusal. A pause the server asks for ("Retry-After") lengthens the step, never
// shortens it: a server that asks for no pause, or for a time already gone, still waits the step. Any other refusal is
// no reason to try again.
namespace SyncRetry {

using namespace std::chrono_literals;

struct Schedule {
    // The pause after the first, second... run in a row with a setback; the last one repeats.
    std::vector<std::chrono::seconds> pauses{5s, 30s, 2min, 5min};
    // The longest pause a server may ask for.
    std::chrono::seconds longestAsked = 15min;
};

// Whether a refusal may pass by itself, so that trying again later makes sense.
bool passes(const APIError& error);

// The refusals of one run that may pass by themselves, and the longest pause their server asked for.
struct Setback {
    bool any = false;
    std::optional<int> asked; // seconds
    bool answered = false; // the server itself refused, rather than not being reached

    // Counts the refusal when it may pass by itself; says whether it did.
    bool note(const APIError& error);
};

// The pause after a run with a setback, the runs with one before it in a row being `earlier`: the schedule's step,
// or the pause the server asked for when that is longer, held at longestAsked.
std::chrono::seconds pause(const Schedule& schedule, int earlier, const Setback& setback);

} // namespace SyncRetry

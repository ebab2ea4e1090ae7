#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include <memory>

class Job;
class ModelContext;
class PageStack;

// A job's page pushed on a screen's own stack (the dashboard, a client record), as the window's wiring makes it, with
// its title and bar actions; the page leaves when its job is deleted. The page's deletion, once confirmed there,
// empties the stack back to the screen at once and deletes the job 0.3 s later, so the user sees the screen before
// the job leaves it.
namespace JobPages {

inline constexpr std::chrono::milliseconds deletionDelay{300};

// Whether the window gives job pages to push; without them a job opens nowhere.
bool available(const ScreenWiring& wiring);
void open(PageStack& stack, const AppServices& environment, const ScreenWiring& wiring, ModelContext& context,
    const std::shared_ptr<Job>& job);
void deleteAfterReturn(
    PageStack& stack, const AppServices& environment, ModelContext& context, const std::shared_ptr<Job>& job);

} // namespace JobPages

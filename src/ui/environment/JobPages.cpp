/*
 * Opens a job's page on a stack and handles its confirmed deletion: the page's callback leads to
 * deleteAfterReturn, which pops the pages first and removes the job after a delay.
 */
#include "JobPages.h"

#include "kit/PageStack.h"

#include "library/Library.h"
#include "model/Job.h"
#include "model/ModelContext.h"

#include <QPointer>

namespace JobPages {

bool available(const ScreenWiring& wiring)
{
    return bool(wiring.views.jobPage);
}

void open(PageStack& stack, const AppServices& environment, const ScreenWiring& wiring, ModelContext& context,
    const std::shared_ptr<Job>& job)
{
    if (!available(wiring))
        return;
    // The callback lives with the page, so it holds neither the stack nor the job alive and does
    // nothing once either is gone.
    const QPointer<PageStack> guard = &stack;
    const std::weak_ptr<Job> weak = job;
    PageStack::Page page = wiring.views.jobPage(
        job,
        [guard, environment, &context, weak] {
            if (const auto doomed = weak.lock(); doomed && guard)
                deleteAfterReturn(*guard, environment, context, doomed);
        },
        stack.pageParent());
    page.record = job;
    stack.push(page);
}

void deleteAfterReturn(
    PageStack& stack, const AppServices& environment, ModelContext& context, const std::shared_ptr<Job>& job)
{
    while (stack.depth() > 1)
        stack.back();
    // The delayed action holds the job by shared pointer, which keeps the object valid until it
    // runs.
    ModelContext* store = &context;
    // A job deleted meanwhile, or a library closed meanwhile, is left alone.
    environment.delay(deletionDelay, store, [job, store] { Library::remove(job, *store); });
}

} // namespace JobPages

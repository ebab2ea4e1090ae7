#include "JobPages.h"

#include "kit/PageStack.h"

#include "library/Library.h"
#include "model/Job.h"
#include "model/ModelContext.h"

#include <QPointer>

namespace JobPages {

bool available(const AppEnvironment& environment)
{
    return bool(environment.views.jobSheet);
}

void open(PageStack& stack, const AppEnvironment& environment, ModelContext& context, const std::shared_ptr<Job>& job)
{
    if (!available(environment))
        return;
    const QPointer<PageStack> guard = &stack;
    const std::weak_ptr<Job> weak = job;
    PageStack::Page page = environment.views.jobSheet(job, [guard, environment, &context, weak] {
        if (const auto doomed = weak.lock(); doomed && guard)
            deleteAfterReturn(*guard, environment, context, doomed);
    });
    page.record = job;
    stack.push(page);
}

void deleteAfterReturn(
    PageStack& stack, const AppEnvironment& environment, ModelContext& context, const std::shared_ptr<Job>& job)
{
    while (stack.depth() > 1)
        stack.back();
    ModelContext* store = &context;
    // A job deleted meanwhile, or a library closed meanwhile, is left alone.
    environment.delay(deletionDelay, store, [job, store] { Library::remove(job, *store); });
}

} // namespace JobPages

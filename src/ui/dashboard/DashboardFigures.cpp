/*
 * Keeps one computed set of dashboard figures per context, in a QObject that is the context's
 * child and so is destroyed with it. of() hands out the kept set or works out a new one, and
 * forget() drops it when a record of a type that counts changes, so the next request computes
 * again.
 */
#include "DashboardFigures.h"

#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/NamedChild.h"
#include "queries/FileTotals.h"

DashboardFigures::DashboardFigures(ModelContext& context) : QObject(&context), m_context(context)
{
    // Told at once, before the coalesced contentChanged that makes a shown dashboard ask again.
    for (auto signal : {&ModelContext::recordChanged, &ModelContext::recordInserted, &ModelContext::recordRemoved})
        connect(&context, signal, this, &DashboardFigures::forget);
}

std::shared_ptr<const DashboardFigures::Figures> DashboardFigures::of(ModelContext& context, const QDateTime& now)
{
    DashboardFigures* cache = &namedChild<DashboardFigures>(
        context, QStringLiteral("dashboardFigures"), [&context] { return new DashboardFigures(context); });
    const QDateTime local = now.toLocalTime();
    // An offset moving from 3600 to 7200 seconds discards the set even when the date is the same.
    if (!cache->m_figures || cache->m_day != local.date() || cache->m_offset != local.offsetFromUtc()) {
        cache->m_day = local.date();
        cache->m_offset = local.offsetFromUtc();
        cache->m_figures = std::make_shared<const Figures>(
            Figures{DashboardStatistics(DashboardStatistics::newestFirst(context), now), context.fetchCount<Client>(),
                context.fetchCount<Vehicle>(), FileTotals::of(context).bytes});
    }
    // Callers share ownership, so a set still being read outlives a later forget().
    return cache->m_figures;
}

void DashboardFigures::forget(Record* record)
{
    switch (record->type()) {
    case RecordType::client:
    case RecordType::vehicle:
    case RecordType::job:
    case RecordType::tuneFile:
        m_figures.reset();
        break;
    default:
        break;
    }
}

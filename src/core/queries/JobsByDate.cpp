/*
 * Finds the jobs of a time span without reading every job. m_entries holds the jobs sorted by the
 * moment they had when entered, while m_changed and m_gone collect what the context reported
 * since. between() searches the sorted entries, skips those in either set and reads the changed
 * jobs one by one; once the sets grow large, fold() works them into the entries.
 */
#include "JobsByDate.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "platform/NamedChild.h"

#include <algorithm>

namespace {

// More changed jobs than this are folded into the order before a week is read: below it, reading them again costs
// less than a pass over every entry.
constexpr size_t foldAfter = 512;

} // namespace

// The context is the parent, so the index is deleted with it. Jobs stored before are read once by
// make(), later ones arrive through the signals.
JobsByDate::JobsByDate(ModelContext& context) : QObject(&context), m_context(context)
{
    connect(&context, &ModelContext::recordInserted, this, &JobsByDate::changed);
    connect(&context, &ModelContext::recordChanged, this, &JobsByDate::changed);
    connect(&context, &ModelContext::recordRemoved, this, &JobsByDate::removed);
    make();
}

JobsByDate& JobsByDate::of(ModelContext& context)
{
    return namedChild<JobsByDate>(
        context, QStringLiteral("jobsByDate"), [&context] { return new JobsByDate(context); });
}

// Takes from as included and to as excluded, so adjoining weeks never share a job. Jobs without a
// valid date are left out.
QList<std::shared_ptr<Job>> JobsByDate::between(qint64 from, qint64 to)
{
    if (m_changed.size() + m_gone.size() > foldAfter)
        fold();
    std::vector<const Job*> found;
    const auto keep = [&](const Job* job) {
        if (job->moment() >= from && job->moment() < to && job->date().isValid())
            found.push_back(job);
    };
    // Compares the stored moments, not the jobs: an entry may point to a removed job, which must
    // not be read.
    auto entry = std::partition_point(
        m_entries.begin(), m_entries.end(), [from](const Entry& each) { return each.moment < from; });
    for (; entry != m_entries.end() && entry->moment < to; ++entry) {
        // Looks only at the pointer's value before keep() reads the job. A changed job is skipped
        // because its stored moment may be out of date, and would otherwise be found twice.
        if (!m_changed.contains(entry->job) && !m_gone.contains(entry->job))
            keep(entry->job);
    }
    for (const Job* job : m_changed)
        keep(job);
    // The row id settles equal moments, so the order does not depend on that of m_changed.
    std::sort(found.begin(), found.end(), [](const Job* a, const Job* b) {
        return std::pair(a->moment(), a->rowId()) < std::pair(b->moment(), b->rowId());
    });
    QList<std::shared_ptr<Job>> result;
    result.reserve(qsizetype(found.size()));
    for (const Job* job : found)
        result.append(std::static_pointer_cast<Job>(std::const_pointer_cast<Record>(job->shared_from_this())));
    return result;
}

void JobsByDate::changed(Record* record)
{
    if (record->type() != RecordType::job)
        return;
    const auto* job = static_cast<const Job*>(record);
    // A job made where a deleted one was.
    m_gone.erase(job);
    m_changed.insert(job);
}

void JobsByDate::removed(Record* record)
{
    if (record->type() != RecordType::job)
        return;
    const auto* job = static_cast<const Job*>(record);
    // Must leave m_changed, whose jobs are read by between() and fold(); those in m_gone are only
    // compared by address.
    m_changed.erase(job);
    m_gone.insert(job);
}

void JobsByDate::make()
{
    m_entries.reserve(m_context.storedCount<Job>());
    m_context.forEach<Job>([this](const Job& job) { m_entries.push_back({job.moment(), &job}); });
    const auto byMoment = [](const Entry& a, const Entry& b) { return a.moment < b.moment; };
    // Jobs are mostly entered in the order of their dates.
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), byMoment))
        std::sort(m_entries.begin(), m_entries.end(), byMoment);
}

void JobsByDate::fold()
{
    // Old entries go first, else a job whose date moved would stand in the list twice.
    std::erase_if(
        m_entries, [this](const Entry& each) { return m_changed.contains(each.job) || m_gone.contains(each.job); });
    const auto byMoment = [](const Entry& a, const Entry& b) { return a.moment < b.moment; };
    // Kept as an offset, since push_back may move the storage and invalidate an iterator.
    const auto kept = std::ptrdiff_t(m_entries.size());
    for (const Job* job : m_changed)
        m_entries.push_back({job->moment(), job});
    // Only the added tail needs sorting; the entries kept are still in order, which the merge
    // requires of both halves.
    std::sort(m_entries.begin() + kept, m_entries.end(), byMoment);
    std::inplace_merge(m_entries.begin(), m_entries.begin() + kept, m_entries.end(), byMoment);
    m_changed.clear();
    m_gone.clear();
}

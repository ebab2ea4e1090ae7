#pragma once

#include <QList>
#include <QObject>

#include <memory>
#include <unordered_set>
#include <vector>

class Job;
class ModelContext;
class Record;

// The live jobs of a context by date, kept as jobs come, change and go: the agenda shows a week of a library that
// may hold decades of jobs, at each visit and after each change, and looking at every job for it would cost as much
// as the library is large. A job that changed is looked at again only when a week is asked for, and folded back into
// the order once enough have changed. Sixteen bytes a job.
class JobsByDate final : public QObject {
public:
    // The context's own, made the first time from every job: the library's opening makes it.
    static JobsByDate& of(ModelContext& context);

    // The live jobs with a valid date at or after from and before to (milliseconds since the epoch), by date, those
    // at the same instant in the store's order.
    QList<std::shared_ptr<Job>> between(qint64 from, qint64 to);

private:
    struct Entry {
        qint64 moment;
        // Only compared while the job is in m_gone, where it may have been freed; the moment is out of date while the
        // job is in m_changed.
        const Job* job;
    };

    explicit JobsByDate(ModelContext& context);
    void changed(Record* record);
    void removed(Record* record);
    void make();
    void fold();

    ModelContext& m_context;
    // By moment; the jobs of m_changed and m_gone keep the entries they had when last folded in.
    std::vector<Entry> m_entries;
    // Inserted or changed since the last fold: their moment is read again.
    std::unordered_set<const Job*> m_changed;
    // Deleted since the last fold.
    std::unordered_set<const Job*> m_gone;
};

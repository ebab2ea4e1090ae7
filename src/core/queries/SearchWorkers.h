#pragma once

#include <QObject>
#include <QThreadPool>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class ModelContext;

// The threads that a search over every record of a context shares its work with, apart from the shared workers,
// which may be busy folding texts ahead when the user begins to type. The calling thread takes part, and returns only
// once every part is done, so the records cannot change under the workers. The library's search owns them (see
// LibrarySearch): they end with its context.
class SearchWorkers final : public QObject {
public:
    // The workers of the context's search.
    static SearchWorkers& of(ModelContext& context);

    explicit SearchWorkers(QObject* parent = nullptr);
    ~SearchWorkers() override;

    // The runs [first, end) that count items are cut into, in order: runs of pieceSize items, or when it is 0, runs
    // short enough to be shared out as the threads come free and long enough to be worth handing out.
    static std::vector<std::pair<size_t, size_t>> pieces(size_t count, size_t pieceSize);

    // How many threads, the calling one included, share that many pieces: one per piece, at most one per processor
    // that the program may use.
    size_t helpersFor(size_t pieceCount) const;

    // Calls work(helper) for every helper in [0, count), at once on the workers and the calling thread (helper 0),
    // and returns when every call has returned. A call that no worker has begun by the time the calling thread is
    // done with its own is made on the calling thread.
    void run(size_t count, const std::function<void(size_t helper)>& work);

private:
    size_t m_processors;
    QThreadPool m_pool;
};

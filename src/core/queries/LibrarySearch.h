#pragma once

#include "GlobalSearch.h"
#include "GlobalSearchKinds.h"
#include "SearchWorkers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModelContext;
class QTimer;
class RecordKeyCache;

// The global search's state of one library, which belongs to its context and goes with it: the caches of the folded
// texts of each kind, the threads that a search over every record shares its work with, the schedule of the keys and
// texts made ahead, their tuning, and what the sessions' searches keep from one query to the next. What a session
// keeps points at records: it is let go here at any change of a record.
class LibrarySearch final : public QObject {
    Q_OBJECT

public:
    // How the search and the keys made ahead share the time of the window's thread and of the processors.
    struct Tuning {
        // Below this many records per task, starting one costs more than it saves; above it, work that the user waits
        // for meanwhile (a screen's figures worked out by the shared workers) would wait long for a processor.
        static constexpr size_t recordsPerKeyTask = 1024;
        // How many records one worker reads the texts of, when keys are made ahead.
        static constexpr size_t recordsPerTextTask = 2048;
        // The keys made ahead and the search's texts folded in turn, among the work that can wait.
        static constexpr int aheadPriority = -1;
        // The search's texts are folded before the lists' keys that no worker has begun: they are folded once the
        // search opens or the user stays on a section, and the search's hits wait for every one of them.
        static constexpr int foldingPriority = 0;
        // How long a search that does not wait takes in the keys the workers made ahead at a time: taking in those of a
        // large kind, each record's slot found or made, would hold the events up. The rest are taken at its next go.
        static constexpr qint64 takingTurnNanoseconds = 2'000'000;
        // How many records' search texts the context's thread reads at a time for a block, between two events.
        static constexpr size_t recordsPerBlockPiece = 512;
        // Between two turns of reading a block on the context's thread: that thread stays free most of the time while
        // the window is new and the user begins.
        static constexpr int readingPause = 8;
        // The same while a search waits for the texts: the thread is then left free between two turns for the keys and
        // the paints, not for the screens.
        static constexpr int awaitedReadingPause = 2;
        // How long a turn of reading may go on, the clock being looked at every so many records: a turn taken from a
        // busy processor takes longer, and reads less.
        static constexpr qint64 readingTurnNanoseconds = 1'000'000;
        static constexpr size_t recordsPerReadingLook = 64;
        // How long a section stays in front, the search closed, before the search's texts are folded.
        static constexpr std::chrono::milliseconds quietBeforeFolding{1000};
        // A piece of a search over every record is handed to the first thread that comes free: short, so that a
        // thread that the system leaves waiting holds the others up little, and long enough that taking it costs
        // nothing beside searching it.
        static constexpr size_t recordsPerSearchPiece = 1024;
        // A search that cannot read every text yet goes on in goes that stop after a while, so that the keys get in
        // between; the clock is looked at every so many records.
        static constexpr qint64 goNanoseconds = 6'000'000;
        // The go of a new query is shorter: its answer is painted sooner, and the goes after it complete it.
        static constexpr qint64 keyGoNanoseconds = 3'000'000;
        static constexpr size_t recordsPerGoLook = 256;
        // While texts are still being folded, the hits are worked out again this often: more often would keep the
        // user's keys behind searches of texts that are about to grow again.
        static constexpr int againPause = 100;
        // The rows of records typed past are seldom shown again: a session remembers at most this many.
        static constexpr size_t rowsRemembered = 4096;
        // A list is first shown with only its first rows put in order, more than a window holds; the others are put
        // in order after the paint, a piece of about so many steps (an entry copied or compared) at a time between the
        // events, or at once when something reads them.
        static constexpr size_t rowsOrderedFirst = 256;
        static constexpr size_t orderingStepsPerPiece = 16384;
    };

    // What a session's searches keep between two of its queries.
    struct SessionMemory {
        // The candidates of the last complete search, and the tokens of its query.
        std::optional<GlobalSearch::Narrowing> narrowing;
        QStringList narrowingTokens;
        // The search of the query while texts are still being folded, gone on with as they come in, and the tokens of
        // that query.
        std::optional<GlobalSearch::Narrowing> unfinished;
        QStringList unfinishedTokens;
        // The rows of the records found since the last change of any record.
        GlobalSearch::HitRows rows;
    };

    // The library's search, made the first time.
    static LibrarySearch& of(ModelContext& context);
    ~LibrarySearch() override;

    ModelContext& context() const { return m_context; }
    // The cache of the kind's folded texts, the library's, made the first time.
    RecordKeyCache& cache(GlobalSearchKinds::Kind kind);
    // Whether the kind's cache keeps the compact form of each text beside it.
    bool compactKeys(GlobalSearchKinds::Kind kind);
    SearchWorkers& workers() { return m_workers; }

    // A session's memory, empty, which this search empties again at any change of a record.
    std::shared_ptr<SessionMemory> remember();

    // Makes the lists' keys ahead as the library opens (see RecordListModel::makeKeysAhead), the vehicles' compact
    // texts among them, which the search reads; meanwhile runs on this thread while the workers read their texts.
    void makeListKeysAhead(const std::function<void()>& meanwhile);
    // The search's texts are folded ahead once the window has been painted, sparing the first key a text per record;
    // not while the user goes from section to section, though, as reading them takes turns of this thread and folding
    // them the workers, which the first visit of each section would share on a computer of few processors. They wait
    // until a section has stayed in front for a moment (sectionShown() starts the wait again), or until the search
    // opens (searchOpening()); searchOpen tells whether it opened before the window was painted.
    void foldAheadFor(QObject* window, std::function<bool()> searchOpen);
    void sectionShown();
    void searchOpening();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LibrarySearch(ModelContext& context);
    void foldAhead();
    void forgetSessions();

    ModelContext& m_context;
    struct KindKeys {
        RecordKeyCache* cache = nullptr;
        bool compact = false;
    };
    KindKeys& keysOf(GlobalSearchKinds::Kind kind);

    GlobalSearchKinds::PerKind<KindKeys> m_keys{};
    SearchWorkers m_workers;
    std::vector<std::weak_ptr<SessionMemory>> m_sessions;
    QPointer<QObject> m_window;
    std::function<bool()> m_searchOpen;
    // Runs while the texts wait for the user to stay on a section for a moment.
    QPointer<QTimer> m_foldingDue;
};

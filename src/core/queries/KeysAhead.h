#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class Record;
class RecordKeySlots;

// The keys of every record of a kind made ahead on worker threads, from texts read from the records, and taken into
// the slots when a list asks for them, for the records that did not change meanwhile. The workers give way to the
// window's thread, so it never waits for them: it makes the runs that no worker began, and leaves those a worker is
// still at to be taken later, the list making the keys of their records as it needs them meanwhile.
class KeysAhead {
public:
    // The sort key from texts alone, for one thread: each thread that makes keys gets its own function (a collator
    // serves one thread at a time).
    using SortKeyMaker = std::function<std::function<QByteArray(const QStringList& texts)>()>;

    // Sort keys made one after the other on one thread, many of them of texts met before (the vehicles of one model):
    // one key function serves them all, and the key of a text met before is copied. At most so many texts are kept.
    class SortKeys {
    public:
        static constexpr qsizetype textsKept = 1024;
        explicit SortKeys(const SortKeyMaker& maker) : m_key(maker()) { }
        QByteArray of(const QStringList& texts);

    private:
        std::function<QByteArray(const QStringList&)> m_key;
        QHash<QStringList, QByteArray> m_met;
    };

    // What the keys are made from, all read on the context's thread.
    struct Texts {
        std::vector<std::shared_ptr<Record>> records;
        // The texts each record's sort key is made from, in the order of records; empty for no sort key.
        std::vector<QStringList> sort;
        // Each record's search text before folding, in the order of records; empty for no search.
        std::vector<QString> search;
    };

    explicit KeysAhead(RecordKeySlots& into) : m_into(into) { }

    // Starts making the keys on worker threads, the sort keys first; nothing when keys are already being made.
    void start(Texts texts, const SortKeyMaker& sortKey, bool compact);
    // Takes in the sort keys made, and makes here those that no worker began; those a worker is still at are taken
    // in at a later call.
    void awaitSortKeys();
    // The same for the search keys.
    void awaitSearchKeys();
    // Takes in the search keys made when the workers are done with all of them, without waiting, for a turn of the
    // window's thread of that many nanoseconds (a run of keys at least); false while some are still being made or to be
    // taken in (a record without keys may then be among them), moreToTake telling the latter. With makeNotBegun, the
    // turn first makes here, in order, the runs that no worker began, for a search that waits for them.
    bool takeSearchKeysIfMade(bool& moreToTake, qint64 turnNanoseconds, bool makeNotBegun = false);
    // The record changed or went: the keys made from its old texts are not taken in.
    void changed(const Record& record);

private:
    // What the workers make of a run of records: their sort keys, or their search keys, end to end in one block.
    struct Made {
        QByteArray sort;
        // Per record, where its sort key ends in sort.
        std::vector<quint32> sortEnds;
        QByteArray texts;
        // Per record, the sizes of its folded text and of its compact form, which follows it in texts, and the bytes
        // the folded text holds (RecordKeySlots::bytesIn()).
        struct Sizes {
            quint32 search;
            quint32 compact;
            quint32 bytes;
        };
        std::vector<Sizes> sizes;
    };
    // A run's texts and what makes its keys of them, for whichever of a worker and the window's thread claims it
    // first.
    struct Claimed {
        std::atomic<bool> claimed = false;
        std::function<Made()> make;
    };
    struct Chunk {
        size_t first;
        std::shared_ptr<Claimed> work;
        QFuture<Made> keys;
        bool taken = false;
    };

    // What a worker makes of the texts of a run of records; the texts are freed as it returns. onWindow is given when
    // the window's thread makes them.
    static Made makeSortKeys(std::vector<QStringList> texts, const SortKeyMaker& sortKey, SortKeys* onWindow);
    static Made makeSearchBlock(std::vector<QString> texts, bool compact);
    template <class Text, class Make>
    void spawn(std::vector<Chunk>& chunks, std::vector<Text>& texts, int priority, const std::function<void()>& done,
        Make make);
    bool take(Chunk& chunk);
    void letGoLater(std::shared_ptr<std::vector<std::shared_ptr<Record>>> records, size_t from);
    void awaitAll(std::vector<Chunk>& chunks);

    RecordKeySlots& m_into;
    // The records the keys are for, and those of them that changed since their texts were read.
    std::vector<std::shared_ptr<Record>> m_for;
    std::vector<Chunk> m_sortChunks;
    std::vector<Chunk> m_searchChunks;
    std::unordered_set<const Record*> m_changedMeanwhile;
    size_t m_chunksLeft = 0;
    // Whose timers let go of the records once every key is taken.
    QObject m_later;
};

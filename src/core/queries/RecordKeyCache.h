#pragma once

#include "model/Record.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

class ModelContext;
class QTimer;

// The keys of one kind of list (its folded search texts and its order), kept per record for as long as the context
// lives, so that every list of that kind made again (a section shown anew, a picker opened again) reads them instead
// of folding tens of thousands of texts. A record's keys are forgotten when it changes, when a record its keys read
// changes (as the list's readers say) or when it is deleted, and are made again when next asked for.
//
// The keys take little room per record: each record has a slot in one vector, found through a flat hash; its folded
// search texts lie end to end with the others' in a few pages rather than in allocations of their own.
//
// The keys of every record can also be made ahead, on worker threads, from texts read from the records: the first
// list takes them in, waiting for the workers that are still at it, for the records that did not change meanwhile.
class RecordKeyCache final : public QObject {
public:
    using Readers = std::function<void(Record& changed, const std::function<void(Record&)>& reader)>;

    // The search keys of one text, as folded.
    struct Keys {
        QByteArray search;
        QByteArray compact;
        bool hasSearch = false;
    };

    // The sort key from texts alone, for one thread: each thread that makes keys gets its own function (a collator
    // serves one thread at a time).
    using SortKeyMaker = std::function<std::function<QByteArray(const QStringList& texts)>()>;

    // What the keys ahead are made from, all read on the context's thread.
    struct Texts {
        std::vector<std::shared_ptr<Record>> records;
        // The texts each record's sort key is made from, in the order of records; empty for no sort key.
        std::vector<QStringList> sort;
        // Each record's search text before folding, in the order of records; empty for no search.
        std::vector<QString> search;
    };

    // The context's cache of that name, made on first use with these readers; it goes with the context.
    static RecordKeyCache& of(ModelContext& context, const QString& name, RecordType type, const Readers& readers);

    // The search keys of a text: folded (case and accents set aside) and, when asked, reduced to letters and digits.
    static void makeSearchKeys(const QString& text, bool compact, Keys& into);

    // The folded search text of a record and its compact form as kept, valid until a record of the context changes
    // (the bytes of the keys are moved together when those forgotten take too much room).
    struct SearchView {
        std::string_view search;
        std::string_view compact;
    };

    // Where the record's keys are kept, the same for as long as it lives; made empty (no key) on first ask.
    quint32 slotOf(const Record& record);
    bool hasSearchKeys(quint32 slot) const { return m_slots[slot].hasSearch; }
    SearchView searchKeys(quint32 slot) const;
    // Folds the text into the record's search keys and keeps them.
    void keepSearchKeys(quint32 slot, const QString& text, bool compact);
    bool hasSortKey(quint32 slot) const { return m_slots[slot].hasSort; }
    // The sort key kept, or the one forgotten last while the record has none: the lists that are in order by it read
    // it until they take the new one.
    QByteArrayView sortKey(quint32 slot) const
    {
        return slot < m_sortKeys.size() ? QByteArrayView(m_sortKeys[slot]) : QByteArrayView();
    }
    void keepSortKey(quint32 slot, QByteArray key);

    // The record's search keys, none while it has none.
    std::optional<SearchView> searchKeys(const Record& record) const;
    SearchView keepSearchKeys(const Record& record, const QString& text, bool compact);

    // The keys of a kind for one list alone, which no other list reads: forgotten with the list.
    static std::unique_ptr<RecordKeyCache> unshared(ModelContext& context, RecordType type, const Readers& readers);

    // Starts making the keys of the records on worker threads, the sort keys first; nothing when keys are already
    // being made ahead.
    void makeAhead(Texts texts, const SortKeyMaker& sortKey, bool compact);
    // Takes in the sort keys made ahead, waiting for the workers that are still at it.
    void awaitSortKeys();
    // The same for the search keys, and for the pieces of the block.
    void awaitSearchKeys();
    // Takes in the search keys made ahead when the workers are done with all of them, without waiting; false while
    // some are still being made (a record without keys may then be among them).
    bool takeSearchKeysIfMade();

    // Folded search texts made ahead for the records, kept end to end in one block for the kind rather than one key
    // per record: a search over every record of a kind reads them in the store's order, and one allocation per
    // record would cost more than the texts. A piece holds the texts of a run of records, each ending at its entry of
    // ends.
    struct BlockPiece {
        QByteArray texts;
        std::vector<quint32> ends;
    };
    // Makes the block of the records' texts: this thread reads the texts of pieceSize records at a time, pausing
    // between two pieces so that the events go first, and the workers fold each piece, which is then kept as it is (a
    // copy would leave the workers' heaps with the room of the first). Folded pieces are taken in, in order, between
    // the same events; awaitSearchKeys() reads the rest at once and takes every piece in. A record that changes or
    // goes meanwhile is left out of the block.
    void makeBlock(std::vector<std::shared_ptr<Record>> records, std::function<QString(const Record&)> searchText,
        size_t pieceSize);
    // Whether texts of the block are still to be read between the events.
    bool readingBlock() const { return !m_toRead.empty(); }
    // Whether every piece of the block has been taken in (also when there is no block).
    bool blockComplete() const { return m_toRead.empty() && m_foldingPieces.empty(); }

    // Where the record's folded search text stands: kept in the block; in a piece not taken in yet; or not in the
    // block, as the record changed since or was not there.
    struct BlockText {
        enum Status { kept, pending, absent } status = absent;
        std::string_view text = {};
    };
    // cursor, 0 at the start of a walk over the records in the store's order, is where the next is looked for.
    BlockText blockText(const Record& record, size_t& cursor) const;

private:
    // What the workers make of a run of records: their sort keys, or their search keys end to end in one block.
    struct Made {
        std::vector<QByteArray> sort;
        QByteArray texts;
        // Per record, the sizes of its folded text and of its compact form, which follows it in texts.
        std::vector<std::pair<quint32, quint32>> sizes;
    };
    struct Chunk {
        size_t first;
        QFuture<Made> keys;
        bool taken = false;
    };
    // One record's search keys, end to end in one of the pages, which never move their bytes while no record changes.
    struct Slot {
        const char* search = nullptr;
        quint32 searchSize = 0;
        quint32 compactSize = 0;
        bool hasSearch = false;
        bool hasSort = false;
    };

    // What a worker makes of the texts of a run of records; the texts are freed as it returns.
    static Made makeSortKeys(std::vector<QStringList> texts, const SortKeyMaker& sortKey);
    static Made makeSearchBlock(std::vector<QString> texts, bool compact);

    RecordKeyCache(ModelContext& context, RecordType type, Readers readers, QObject* parent);
    void forget(Record& record);
    void dropSearchKeys(Slot& slot);
    void keepSearchBytes(Slot& slot, std::string_view search, std::string_view compact);
    void compactPages();
    void take(Chunk& chunk);
    void awaitAll(std::vector<Chunk>& chunks);
    void readPiece();
    void takeFoldedPieces(bool wait);

    RecordType m_type;
    Readers m_readers;
    // Each record's slot in m_slots; the slots of deleted records are handed to the next ones.
    QHash<const Record*, quint32> m_slotOf;
    std::vector<Slot> m_slots;
    // The sort keys by slot, for the kinds that have them.
    std::vector<QByteArray> m_sortKeys;
    std::vector<quint32> m_vacantSlots;
    // The pages of the search keys: the blocks the workers made, then those filled here, one after the other. The
    // bytes of forgotten keys stay until they outweigh the kept ones; all kept ones are then moved to one page.
    std::vector<QByteArray> m_pages;
    size_t m_keptBytes = 0;
    size_t m_forgottenBytes = 0;

    // The keys being made ahead, the records they are for, and those of them that changed since their texts were read.
    std::vector<std::shared_ptr<Record>> m_aheadFor;
    std::vector<Chunk> m_sortChunks;
    std::vector<Chunk> m_searchChunks;
    std::unordered_set<const Record*> m_changedMeanwhile;
    size_t m_chunksLeft = 0;

    // The texts kept in one block, pieceSize records of m_blockRecords to a piece; those of the records in
    // m_outOfBlock, which changed or went since, are not read.
    std::vector<BlockPiece> m_pieces;
    // The pieces still being folded, in order, after those taken in.
    std::deque<QFuture<BlockPiece>> m_foldingPieces;
    size_t m_pieceSize = 0;
    // The records whose texts are still to be read, from m_read on, between two events.
    std::vector<std::shared_ptr<Record>> m_toRead;
    std::function<QString(const Record&)> m_blockText;
    size_t m_read = 0;
    QTimer* m_reading = nullptr;
    std::vector<const Record*> m_blockRecords;
    std::unordered_set<const Record*> m_outOfBlock;
};

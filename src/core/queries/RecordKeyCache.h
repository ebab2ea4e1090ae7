#pragma once

#include "KeyLease.h"
#include "KeysAhead.h"
#include "RecordKeySlots.h"
#include "SearchTextBlock.h"
#include "model/Record.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ModelContext;

// The keys of one kind of list (its folded search texts and its order), kept per record for as long as the context
// lives, so that every list of that kind made again (a section shown anew, a picker opened again) reads them instead
// of folding tens of thousands of texts. A record's keys are forgotten when it changes, when a record its keys read
// changes (as the list's readers say) or when it is deleted, and are made again when next asked for.
//
// Three parts follow the context's changes here: the keys in each record's slot (recordSlots()), the keys of every
// record made ahead on worker threads and taken in when a list asks for them, and a block of folded search texts read
// between the events (block()). Their bytes are read through views taken under a lease of this cache, which keeps them
// in place and alive for as long as it is held.
class RecordKeyCache final : public QObject {
public:
    using Readers = std::function<void(Record& changed, const std::function<void(Record&)>& reader)>;
    using SortKeyMaker = KeysAhead::SortKeyMaker;
    using Texts = KeysAhead::Texts;
    using SearchView = RecordKeySlots::SearchView;

    // The context's cache of that name, made on first use with these readers; it goes with the context.
    static RecordKeyCache& of(ModelContext& context, const QString& name, RecordType type, const Readers& readers);
    // The keys of a kind for one list alone, which no other list reads: forgotten with the list.
    static std::unique_ptr<RecordKeyCache> unshared(ModelContext& context, RecordType type, const Readers& readers);
    ~RecordKeyCache() override;

    // A lease under which the views of this cache's bytes are read.
    KeyLease lease() const { return KeyLease(m_keeper); }

    RecordKeySlots& recordSlots() { return m_slots; }
    const RecordKeySlots& recordSlots() const { return m_slots; }
    SearchTextBlock& block() { return m_block; }
    const SearchTextBlock& block() const { return m_block; }

    // Starts making the keys of the records on worker threads, the sort keys first; nothing when keys are already
    // being made ahead.
    void makeAhead(Texts texts, const SortKeyMaker& sortKey, bool compact);
    // Takes in the sort keys made ahead, making here those no worker began; never waits for a worker (see KeysAhead).
    void awaitSortKeys();
    // The same for the search keys, and for the pieces of the block.
    void awaitSearchKeys();
    // Takes in the search keys made ahead when the workers are done with all of them, without waiting, for a turn of
    // the window's thread at most (the search's, or that many nanoseconds; a run of keys at least); false while some
    // are still being made or to be taken in (a record without keys may then be among them), moreToTake telling the
    // latter.
    bool takeSearchKeysIfMade(bool& moreToTake);
    bool takeSearchKeysIfMade(bool& moreToTake, qint64 turnNanoseconds, bool makeNotBegun = false);
    // Takes the search keys in between the events once they are made, a turn at a time, so that the first search of a
    // list finds them: asked for by each list shown, it goes on when the list goes, as a list of a section shown anew
    // is made again. While a search waits for them (SearchTextBlock::Awaited), the turns also make the runs that no
    // worker began.
    void takeSearchKeysBetweenEvents();

private:
    RecordKeyCache(ModelContext& context, RecordType type, Readers readers, QObject* parent);
    void forget(Record& record);

    RecordType m_type;
    Readers m_readers;
    std::shared_ptr<KeyLease::Keeper> m_keeper;
    RecordKeySlots m_slots;
    KeysAhead m_ahead;
    SearchTextBlock m_block;
    bool m_taking = false;
    bool m_allTaken = false;
};

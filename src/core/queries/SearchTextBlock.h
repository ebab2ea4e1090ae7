#pragma once

#include "KeyLease.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

class QElapsedTimer;
class QTimer;
class Record;

// Folded search texts made ahead for the records of a kind, kept end to end in one block rather than one key per
// record: a search over every record of a kind reads them in the store's order, and one allocation per record would
// cost more than the texts. The context's thread reads the texts in short turns, pausing between two turns so that the
// events go first, and worker threads fold each piece of records read, which is then kept as it is (a copy would
// leave the workers' heaps with the room of the first). While a search waits for the texts, once every block's texts
// are read, the context's thread also folds in its turns the pieces that no worker began. Folded pieces are taken in,
// in order, between the same events. A record that changes or goes meanwhile is left out of the block.
class SearchTextBlock {
public:
    explicit SearchTextBlock(std::shared_ptr<KeyLease::Keeper> keeper);
    ~SearchTextBlock();
    SearchTextBlock(const SearchTextBlock&) = delete;
    SearchTextBlock& operator=(const SearchTextBlock&) = delete;

    // While one lives, a search waits on this thread for the texts still to be read: the blocks' turns of reading come
    // sooner, as the user waits for its hits.
    class Awaited {
    public:
        Awaited();
        ~Awaited();
        Awaited(const Awaited&) = delete;
        Awaited& operator=(const Awaited&) = delete;
    };
    // Whether a search of this thread waits for the texts.
    static bool awaited();

    // Whether a block of this thread has texts still to read: that comes first among the turns, as only this thread
    // reads them.
    static bool anyReading();

    // The turns of work that this thread takes between the events for the search (the blocks' texts read, keys made
    // for a search that waits) come one after the other rather than in one stretch, so that a key typed meanwhile
    // waits for one turn at most: how many milliseconds are left before the next may begin, 0 when it may.
    static int millisecondsBeforeTurn();
    // A turn of this thread's just ended.
    static void turnEnded();

    // The records of a block, in the store's order, not held: each is left out (leaveOut()) before it goes.
    using Records = std::function<std::vector<const Record*>()>;
    // Makes the block anew of the texts of the records that records gives, pieceSize records to a piece; they are
    // gathered between the events too, before the first piece is read, their texts being still to come meanwhile.
    void make(Records records, std::function<void(const Record&, QString& into)> appendText, size_t pieceSize);
    // Reads the texts left at once and takes every piece in, folding here those that no worker began and waiting for
    // the others.
    void awaitAll();
    // Whether texts are still to be read between the events.
    bool reading() const { return bool(m_appendText); }
    // Whether every piece has been taken in (also when there is no block).
    bool complete() const { return !reading() && m_folding.empty(); }
    // The record changed or went: its text, if any, is no longer read from the block.
    void leaveOut(const Record& record);

    // Where the record's folded search text stands: ready in the block; in a piece not taken in yet; or not in the
    // block, as the record changed since or was not there. The text is valid while the lease it was read under lives.
    struct Found {
        enum Status { ready, pending, absent } status = absent;
        std::string_view text = {};
    };
    // cursor, 0 at the start of a walk over the records in the store's order, is where the next is looked for.
    Found text(const Record& record, size_t& cursor, const KeyLease& lease) const;

private:
    // The texts of a run of records, each ending at its entry of ends.
    struct Piece {
        QByteArray texts;
        std::vector<quint32> ends;
    };

    // The texts of a run of records as read, each ending at its entry of ends, before folding: one text per piece,
    // as the context's thread lets go at once of what each record's text is made in.
    struct Read {
        QString texts;
        std::vector<quint32> ends;
    };

    // A piece read and still to be folded, by whichever of a worker and this thread claims it first.
    struct Unfolded {
        std::atomic<bool> claimed = false;
        Read read;
    };
    struct Folding {
        std::shared_ptr<Unfolded> texts;
        QFuture<Piece> byWorker;
        // Folded by this thread.
        std::optional<Piece> here;
    };

    void setAppendText(std::function<void(const Record&, QString& into)> appendText);
    static Piece folded(const Read& read);
    // Folds here the piece unless a worker claimed it first.
    static bool foldHere(Folding& folding);
    // Reads the texts left, piece after piece, until, unless whole, the turn's time is up.
    void readTexts(bool whole, const QElapsedTimer& turn);
    // Folds here, in order, the pieces that no worker began, until the turn's time is up.
    void foldNotBegun(const QElapsedTimer& turn);
    // Reads the texts of the piece begun until it is full, or, unless whole, the turn's time is up; a full piece goes
    // to the workers to be folded. Whether the turn goes on.
    bool readPiece(bool whole, const QElapsedTimer& turn);
    void takeFolded(bool wait);
    void retirePieces();

    std::shared_ptr<KeyLease::Keeper> m_keeper;
    // The texts kept, pieceSize records of m_records to a piece; those of the records in m_outOfBlock, which changed
    // or went since, are not read.
    std::vector<Piece> m_pieces;
    // The pieces still being folded, in order, after those taken in.
    std::deque<Folding> m_folding;
    size_t m_pieceSize = 0;
    // The records of the block still to be gathered, when they are.
    Records m_gather;
    // The texts of m_records are still to be read from m_read on, between two events, while m_appendText is set.
    std::function<void(const Record&, QString& into)> m_appendText;
    size_t m_read = 0;
    // The texts read of the piece begun.
    Read m_texts;
    // The length of the texts of the last piece read.
    qsizetype m_readSize = 0;
    std::unique_ptr<QTimer> m_reading;
    std::vector<const Record*> m_records;
    std::unordered_set<const Record*> m_outOfBlock;
};

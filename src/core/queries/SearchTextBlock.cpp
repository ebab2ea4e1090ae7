#include "SearchTextBlock.h"

#include "LibrarySearch.h"
#include "platform/BackgroundWork.h"
#include "platform/Text.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

namespace {

using Tuning = LibrarySearch::Tuning;

// When the last turn of work for the search on this thread ended: the blocks of the kinds, whose timers come due
// together, and the keys made for a search that waits, take their turns one after the other.
QElapsedTimer& lastTurn()
{
    thread_local QElapsedTimer ended;
    return ended;
}

constexpr qint64 turnSpacingNanoseconds = 1'000'000;

// How many blocks of this thread have texts still to read.
int& readingBlocks()
{
    thread_local int count = 0;
    return count;
}

// How many searches of this thread wait for the texts.
int& awaiting()
{
    thread_local int count = 0;
    return count;
}

} // namespace

SearchTextBlock::Awaited::Awaited()
{
    ++awaiting();
}

SearchTextBlock::Awaited::~Awaited()
{
    --awaiting();
}

bool SearchTextBlock::awaited()
{
    return awaiting() > 0;
}

bool SearchTextBlock::anyReading()
{
    return readingBlocks() > 0;
}

int SearchTextBlock::millisecondsBeforeTurn()
{
    const QElapsedTimer& last = lastTurn();
    if (!last.isValid() || last.nsecsElapsed() >= turnSpacingNanoseconds)
        return 0;
    return int((turnSpacingNanoseconds - last.nsecsElapsed()) / 1'000'000) + 1;
}

void SearchTextBlock::turnEnded()
{
    lastTurn().start();
}

SearchTextBlock::SearchTextBlock(std::shared_ptr<KeyLease::Keeper> keeper) : m_keeper(std::move(keeper))
{
}

// The views still read under a lease outlive the block.
SearchTextBlock::~SearchTextBlock()
{
    setAppendText(nullptr);
    retirePieces();
}

void SearchTextBlock::setAppendText(std::function<void(const Record&, QString& into)> appendText)
{
    readingBlocks() += int(bool(appendText)) - int(reading());
    m_appendText = std::move(appendText);
}

void SearchTextBlock::retirePieces()
{
    for (Piece& piece : m_pieces)
        m_keeper->retire(std::move(piece.texts));
    m_pieces.clear();
}

void SearchTextBlock::make(
    Records records, std::function<void(const Record&, QString& into)> appendText, size_t pieceSize)
{
    m_outOfBlock.clear();
    retirePieces();
    m_folding.clear();
    m_pieceSize = pieceSize;
    m_records.clear();
    m_read = 0;
    m_gather = std::move(records);
    setAppendText(std::move(appendText));
    m_texts = {};
    m_readSize = 0;
    if (!m_reading) {
        m_reading = std::make_unique<QTimer>();
        m_reading->setInterval(Tuning::readingPause);
        QObject::connect(m_reading.get(), &QTimer::timeout, m_reading.get(), [this] {
            if (const int wait = millisecondsBeforeTurn(); wait > 0) {
                m_reading->start(wait);
                return;
            }
            const bool waitedFor = awaited();
            m_reading->setInterval(waitedFor ? Tuning::awaitedReadingPause : Tuning::readingPause);
            QElapsedTimer turn;
            turn.start();
            readTexts(false, turn);
            // The workers give way to every other program: while the user waits for the hits, once every text is
            // read, the turns fold the pieces they have not begun.
            if (waitedFor && !anyReading())
                foldNotBegun(turn);
            takeFolded(false);
            turnEnded();
        });
    }
    // Once the events waiting now are handled: what was shown meanwhile (the search's panel) is painted first.
    QMetaObject::invokeMethod(
        m_reading.get(), [timer = m_reading.get()] { timer->start(); }, Qt::QueuedConnection);
}

void SearchTextBlock::awaitAll()
{
    QElapsedTimer turn;
    turn.start();
    readTexts(true, turn);
    takeFolded(true);
}

void SearchTextBlock::leaveOut(const Record& record)
{
    // Its address may come back with another record.
    if (!m_records.empty())
        m_outOfBlock.insert(&record);
}

// When waiting, the pieces that no worker began are folded here; only those a worker is at are waited for.
void SearchTextBlock::takeFolded(bool wait)
{
    while (!m_folding.empty()) {
        Folding& front = m_folding.front();
        if (!front.here && !front.byWorker.isFinished() && !(wait && foldHere(front))) {
            if (!wait)
                break;
            front.byWorker.waitForFinished();
        }
        m_pieces.push_back(front.here ? std::move(*front.here) : front.byWorker.takeResult());
        // Freed where it was read: a worker freeing it would take this thread's heap's lock, and, giving way to every
        // other program, might hold it long.
        front.texts->read = {};
        m_folding.pop_front();
    }
    if (complete() && m_reading)
        m_reading->stop();
}

bool SearchTextBlock::foldHere(Folding& folding)
{
    if (folding.texts->claimed.exchange(true))
        return false;
    folding.here = folded(folding.texts->read);
    return true;
}

void SearchTextBlock::foldNotBegun(const QElapsedTimer& turn)
{
    for (Folding& folding : m_folding) {
        if (turn.nsecsElapsed() > Tuning::readingTurnNanoseconds)
            return;
        if (!folding.here && !folding.texts->claimed.load())
            foldHere(folding);
    }
}

SearchTextBlock::Piece SearchTextBlock::folded(const Read& read)
{
    Piece piece;
    // Most texts fold to as many bytes as they have characters.
    piece.texts.reserve(read.texts.size());
    piece.ends.reserve(read.ends.size());
    quint32 begin = 0;
    for (const quint32 end : read.ends) {
        Text::appendFolded(QStringView(read.texts).sliced(begin, end - begin), piece.texts);
        piece.ends.push_back(quint32(piece.texts.size()));
        begin = end;
    }
    piece.texts.squeeze();
    return piece;
}

void SearchTextBlock::readTexts(bool whole, const QElapsedTimer& turn)
{
    // A record that changes or goes before they are gathered is gathered as it is then, or not at all.
    if (m_gather) {
        m_records = m_gather();
        m_gather = nullptr;
        if (m_records.empty())
            setAppendText(nullptr);
    }
    while (reading() && readPiece(whole, turn)) { }
}

bool SearchTextBlock::readPiece(bool whole, const QElapsedTimer& turn)
{
    const size_t end = std::min((m_read / m_pieceSize + 1) * m_pieceSize, m_records.size());
    if (m_texts.ends.empty()) {
        m_texts.ends.reserve(end - m_read);
        // Pieces of records of one kind read about as long.
        m_texts.texts.reserve(m_readSize + m_readSize / 8);
    }
    while (m_read < end) {
        // A record left out may be gone: its text, never read from the block, stays empty.
        const Record* record = m_records[m_read];
        if (!m_outOfBlock.contains(record))
            m_appendText(*record, m_texts.texts);
        m_texts.ends.push_back(quint32(m_texts.texts.size()));
        ++m_read;
        if (!whole && m_read % Tuning::recordsPerReadingLook == 0
            && turn.nsecsElapsed() > Tuning::readingTurnNanoseconds)
            break;
    }
    if (m_read < end)
        return false;
    m_readSize = m_texts.texts.size();
    auto texts = std::make_shared<Unfolded>();
    texts->read = std::exchange(m_texts, {});
    QFuture<Piece> byWorker = QtConcurrent::task([texts] {
        if (texts->claimed.exchange(true))
            return Piece();
        BackgroundWork::yieldToWindow();
        return folded(texts->read);
    })
                                  .onThreadPool(BackgroundWork::pool())
                                  .withPriority(Tuning::foldingPriority)
                                  .spawn();
    m_folding.push_back({std::move(texts), std::move(byWorker), std::nullopt});
    if (m_read == m_records.size())
        setAppendText(nullptr);
    return whole || turn.nsecsElapsed() <= Tuning::readingTurnNanoseconds;
}

SearchTextBlock::Found SearchTextBlock::text(const Record& record, size_t& cursor, const KeyLease& lease) const
{
    Q_ASSERT(lease.holds(*m_keeper));
    if (m_gather)
        return {Found::pending};
    // The walk skips the records deleted since the block was made, and meets those added since nowhere in it.
    size_t at = cursor;
    while (at < m_records.size() && m_records[at] != &record)
        ++at;
    if (at == m_records.size())
        return {};
    cursor = at + 1;
    if (m_outOfBlock.contains(&record))
        return {};
    if (at / m_pieceSize >= m_pieces.size())
        return {Found::pending};
    const Piece& piece = m_pieces[at / m_pieceSize];
    const size_t index = at % m_pieceSize;
    const quint32 begin = index == 0 ? 0 : piece.ends[index - 1];
    return {Found::ready, std::string_view(piece.texts.constData() + begin, piece.ends[index] - begin)};
}

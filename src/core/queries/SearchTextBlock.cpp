#include "SearchTextBlock.h"

#include "platform/Text.h"

#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Behind every other work of the shared workers.
constexpr int foldPriority = -1;
// Between two pieces read on the context's thread: that thread stays free most of the time while the window is new and
// the user begins.
constexpr int readingPause = 8;

} // namespace

SearchTextBlock::SearchTextBlock(std::shared_ptr<KeyLease::Keeper> keeper) : m_keeper(std::move(keeper))
{
}

// The views still read under a lease outlive the block.
SearchTextBlock::~SearchTextBlock()
{
    retirePieces();
}

void SearchTextBlock::retirePieces()
{
    for (Piece& piece : m_pieces)
        m_keeper->retire(std::move(piece.texts));
    m_pieces.clear();
}

void SearchTextBlock::make(Records records, std::function<QString(const Record&)> searchText, size_t pieceSize)
{
    m_outOfBlock.clear();
    retirePieces();
    m_folding.clear();
    m_pieceSize = pieceSize;
    m_records.clear();
    m_read = 0;
    m_gather = std::move(records);
    m_searchText = std::move(searchText);
    if (!m_reading) {
        m_reading = std::make_unique<QTimer>();
        m_reading->setInterval(readingPause);
        QObject::connect(m_reading.get(), &QTimer::timeout, m_reading.get(), [this] {
            if (reading())
                readPiece();
            takeFolded(false);
        });
    }
    m_reading->start();
}

void SearchTextBlock::awaitAll()
{
    while (reading())
        readPiece();
    takeFolded(true);
}

void SearchTextBlock::leaveOut(const Record& record)
{
    // Its address may come back with another record.
    if (!m_records.empty())
        m_outOfBlock.insert(&record);
}

void SearchTextBlock::takeFolded(bool wait)
{
    while (!m_folding.empty() && (wait || m_folding.front().isFinished())) {
        m_pieces.push_back(m_folding.front().takeResult());
        m_folding.pop_front();
    }
    if (complete() && m_reading)
        m_reading->stop();
}

void SearchTextBlock::readPiece()
{
    // A record that changes or goes before they are gathered is gathered as it is then, or not at all.
    if (m_gather) {
        m_records = m_gather();
        m_gather = nullptr;
        if (m_records.empty()) {
            m_searchText = nullptr;
            return;
        }
    }
    const size_t end = std::min(m_read + m_pieceSize, m_records.size());
    std::vector<QString> texts;
    texts.reserve(end - m_read);
    // A record left out may be gone: its text, never read from the block, stays empty.
    for (size_t i = m_read; i < end; ++i)
        texts.push_back(m_outOfBlock.contains(m_records[i]) ? QString() : m_searchText(*m_records[i]));
    m_folding.push_back(QtConcurrent::task([texts = std::move(texts)] {
        Piece piece;
        piece.ends.reserve(texts.size());
        for (const QString& text : texts) {
            piece.texts += Text::folded(text).toUtf8();
            piece.ends.push_back(quint32(piece.texts.size()));
        }
        piece.texts.squeeze();
        return piece;
    })
                            .withPriority(foldPriority)
                            .spawn());
    m_read = end;
    if (m_read < m_records.size())
        return;
    m_searchText = nullptr;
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
    return {Found::kept, std::string_view(piece.texts.constData() + begin, piece.ends[index] - begin)};
}

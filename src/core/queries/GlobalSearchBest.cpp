/*
 * Fills a heap up to maxHits matches, then lets a new match in only by throwing out the one at the
 * front, which comes last in the order. A caller can ask wants() before it makes a title, and
 * offer() then decides with the title in hand. Both go by Less::before when ranks tie, and
 * sorted() reads the result out without ending the search.
 */
#include "GlobalSearchBest.h"

#include "GlobalSearchText.h"

#include <QCollator>

#include <algorithm>

namespace {

// Titles are ordered as a Belgian reads them whatever the system's locale ("C" orders by code units). A collator serves
// one thread at a time: each thread that orders titles has its own, made once.
const QCollator& titleCollator()
{
    thread_local const QCollator collator = [] {
        QCollator made(QLocale(QLocale::French, QLocale::Belgium));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

} // namespace

GlobalSearchBest::GlobalSearchBest() : m_collator(&titleCollator())
{
}

GlobalSearchBest::GlobalSearchBest(const std::vector<Candidate>& heap) : m_collator(&titleCollator()), m_heap(heap)
{
}

bool GlobalSearchBest::wants(int rank, GlobalSearchKinds::Kind kind, const GlobalSearch::Narrowing::Kept& kept) const
{
    // Titles are compared only when the heap is full, the ranks tie and the title is known. A tie
    // with an unknown title is answered with true, as that title may still come first.
    if (m_heap.size() < size_t(GlobalSearch::maxHits) || rank != m_heap.front().rank || !kept.title)
        return wants(rank);
    return less().before(rank, orderOf(kind, kept.place), *kept.title, m_heap.front());
}

void GlobalSearchBest::offer(int rank, GlobalSearchKinds::Kind kind, quint32 place, const Record& record, QString title)
{
    (void)offer(Candidate{rank, orderOf(kind, place), std::move(title), kind, &record});
}

bool GlobalSearchBest::offer(Candidate candidate)
{
    if (m_heap.size() < size_t(GlobalSearch::maxHits)) {
        m_heap.push_back(std::move(candidate));
        std::push_heap(m_heap.begin(), m_heap.end(), less());
        return true;
    }
    // A candidate that is not strictly ahead of the front is turned away: with a front of rank 2,
    // rank 3 fails at once and rank 2 goes on to the titles.
    if (!less()(candidate, m_heap.front()))
        return false;
    // Moves the worst match to the back, where it is overwritten, so the size stays at maxHits.
    std::pop_heap(m_heap.begin(), m_heap.end(), less());
    m_heap.back() = std::move(candidate);
    std::push_heap(m_heap.begin(), m_heap.end(), less());
    return true;
}

std::vector<GlobalSearchBest::Candidate> GlobalSearchBest::sorted() const
{
    std::vector<Candidate> sorted = m_heap;
    // sort_heap needs a valid heap and leaves a plain sorted range, best first; working on a copy
    // lets m_heap take further offers.
    std::sort_heap(sorted.begin(), sorted.end(), less());
    return sorted;
}

bool GlobalSearchBest::Less::before(int rank, qsizetype order, const QString& title, const Candidate& other) const
{
    if (rank != other.rank)
        return rank < other.rank;
    int byTitle = GlobalSearchText::byFirstDifference(title, other.title);
    if (byTitle == 0)
        byTitle = collator->compare(title, other.title);
    if (byTitle != 0)
        return byTitle < 0;
    // The kind sits above the low 32 bits: place 5 of kind 1 gives 4294967301, after every place
    // of kind 0.
    return order < other.order;
}

#pragma once

#include "GlobalSearch.h"
#include "GlobalSearchKinds.h"

#include <QString>

#include <vector>

class QCollator;

// The best GlobalSearch::maxHits matches of a search seen so far, the worst of them on top of a heap, in the order of
// a stable sort by rank and title: equal ones by kind, then in the store's order, whatever the order in which they
// were offered. It is used on the thread that made it, whose own collator it orders titles with.
class GlobalSearchBest {
public:
    // A match on its way into the best: enough to order it, its texts made only if it stays.
    struct Candidate {
        int rank;
        qsizetype order;
        QString title;
        GlobalSearchKinds::Kind kind;
        const Record* record;
    };

    GlobalSearchBest();
    // Starting with the matches of another's heap().
    explicit GlobalSearchBest(const std::vector<Candidate>& heap);

    // Whether a match of that rank could still enter.
    bool wants(int rank) const { return m_heap.size() < size_t(GlobalSearch::maxHits) || rank <= m_heap.front().rank; }

    // Whether the record could still enter, matching at that rank, with its title when it is known: a longer query
    // asks mostly about records whose titles a shorter one made, which are then told apart without being matched.
    bool wants(int rank, GlobalSearchKinds::Kind kind, const GlobalSearch::Narrowing::Kept& kept) const;

    void offer(int rank, GlobalSearchKinds::Kind kind, quint32 place, const Record& record, QString title);
    // Whether the candidate entered.
    bool offer(Candidate candidate);

    const std::vector<Candidate>& heap() const { return m_heap; }
    std::vector<Candidate> sorted() const;

private:
    static qsizetype orderOf(GlobalSearchKinds::Kind kind, quint32 place)
    {
        return (qsizetype(kind) << 32) | qsizetype(place);
    }

    struct Less {
        const QCollator* collator;
        bool before(int rank, qsizetype order, const QString& title, const Candidate& other) const;
        bool operator()(const Candidate& a, const Candidate& b) const { return before(a.rank, a.order, a.title, b); }
    };

    Less less() const { return {m_collator}; }

    const QCollator* m_collator;
    std::vector<Candidate> m_heap;
};

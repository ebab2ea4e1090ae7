#include "TextMerge.h"

#include <algorithm>

namespace {

// The stretch [from, to) of the older text that the newer one replaces with inserted.
struct Splice {
    qsizetype from = 0;
    qsizetype to = 0;
    QString inserted;
};

// The one stretch between the longest common start and the longest common end of two texts. It never cuts a
// surrogate pair, so that the pieces put together again are whole characters.
Splice difference(const QString& older, const QString& newer)
{
    const qsizetype shorter = std::min(older.size(), newer.size());
    qsizetype head = 0;
    while (head < shorter && older.at(head) == newer.at(head))
        ++head;
    if (head > 0 && older.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = 0;
    while (tail < shorter - head && older.at(older.size() - 1 - tail) == newer.at(newer.size() - 1 - tail))
        ++tail;
    if (tail > 0 && older.at(older.size() - tail).isLowSurrogate())
        --tail;
    return {head, older.size() - tail, newer.mid(head, newer.size() - tail - head)};
}

} // namespace

namespace TextMerge {

QString rebase(const QString& base, const QString& edited, const QString& stored)
{
    if (stored == base)
        return edited;
    if (edited == base || edited == stored)
        return stored;
    const Splice mine = difference(base, edited);
    const Splice theirs = difference(base, stored);
    const qsizetype shift = stored.size() - base.size();
    QString result = stored;
    // An edit at the very place where the other writer inserted text goes after that text: it came later.
    if (mine.from >= theirs.to)
        return result.replace(mine.from + shift, mine.to - mine.from, mine.inserted);
    if (mine.to <= theirs.from)
        return result.replace(mine.from, mine.to - mine.from, mine.inserted);
    const qsizetype start = std::min(mine.from, theirs.from);
    const qsizetype end = std::max(mine.to, theirs.to) + shift;
    return stored.left(start) + stored.mid(theirs.from, theirs.to + shift - theirs.from) + mine.inserted
        + stored.mid(end);
}

} // namespace TextMerge

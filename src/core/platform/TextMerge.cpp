#include "TextMerge.h"

#include <algorithm>

namespace {

QString applied(const QString& text, const TextMerge::Edit& edit)
{
    return QString(text).replace(edit.from, edit.to - edit.from, edit.inserted);
}

// The one stretch between the longest common start and the longest common end of two texts, never cutting a
// surrogate pair, so that the pieces put together again are whole characters.
TextMerge::Edit difference(const QString& older, const QString& newer)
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

// Whether newer is older with the stretch [from, to) replaced.
bool replacesOnly(const QString& older, const QString& newer, qsizetype from, qsizetype to)
{
    const qsizetype kept = older.size() - to;
    return from >= 0 && from <= to && to <= older.size() && from + kept <= newer.size()
        && QStringView(older).left(from) == QStringView(newer).left(from)
        && QStringView(older).right(kept) == QStringView(newer).right(kept);
}

} // namespace

namespace TextMerge {

Edit edit(const QString& older, const QString& newer, std::optional<Edit> selected)
{
    if (selected && replacesOnly(older, newer, selected->from, selected->to)) {
        const qsizetype kept = older.size() - selected->to;
        return {selected->from, selected->to, newer.mid(selected->from, newer.size() - kept - selected->from)};
    }
    return difference(older, newer);
}

QString rebase(const QString& base, const Edit& mine, const QString& stored)
{
    if (stored == base)
        return applied(base, mine);
    const QString edited = applied(base, mine);
    if (edited == base || edited == stored)
        return stored;
    const Edit theirs = difference(base, stored);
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

QString rebase(const QString& base, const QString& edited, const QString& stored)
{
    if (stored == base)
        return edited;
    return rebase(base, difference(base, edited), stored);
}

} // namespace TextMerge

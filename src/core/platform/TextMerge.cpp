#include "TextMerge.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <vector>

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

// A text as code points, with the place in the text of each one and, last, the text's length.
struct CodePoints {
    std::vector<char32_t> points;
    std::vector<qsizetype> places;
};

CodePoints codePoints(const QString& text)
{
    CodePoints made;
    made.points.reserve(size_t(text.size()));
    made.places.reserve(size_t(text.size()) + 1);
    for (qsizetype at = 0; at < text.size();) {
        made.places.push_back(at);
        const QChar unit = text.at(at);
        if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            made.points.push_back(QChar::surrogateToUcs4(unit, text.at(at + 1)));
            at += 2;
        } else {
            made.points.push_back(unit.unicode());
            ++at;
        }
    }
    made.places.push_back(text.size());
    return made;
}

// The code points [from, to) of the older text that the newer one replaces with its code points [newFrom, newTo).
struct Run {
    size_t from = 0;
    size_t to = 0;
    size_t newFrom = 0;
    size_t newTo = 0;

    size_t weight() const { return std::max(to - from, newTo - newFrom); }
};

// The changed runs of a shortest edit script between a[head, a.size() - tail) and b[head, b.size() - tail).
std::vector<Run> scriptRuns(const std::vector<char32_t>& a, const std::vector<char32_t>& b, size_t head, size_t tail)
{
    const std::vector<char32_t> older(a.begin() + qsizetype(head), a.end() - qsizetype(tail));
    const std::vector<char32_t> newer(b.begin() + qsizetype(head), b.end() - qsizetype(tail));
    std::vector<Run> runs;
    if (older.empty() || newer.empty()) {
        if (!older.empty() || !newer.empty())
            runs.push_back({head, head + older.size(), head, head + newer.size()});
        return runs;
    }
    dtl::Diff<char32_t, std::vector<char32_t>> diff(older, newer);
    diff.compose();
    size_t i = head;
    size_t j = head;
    bool open = false;
    for (const auto& [point, info] : diff.getSes().getSequence()) {
        if (info.type == dtl::SES_COMMON) {
            ++i;
            ++j;
            open = false;
            continue;
        }
        if (!open)
            runs.push_back({i, i, j, j});
        open = true;
        if (info.type == dtl::SES_DELETE)
            runs.back().to = ++i;
        else
            runs.back().newTo = ++j;
    }
    return runs;
}

// A removal or an insertion that the next shared characters repeat could stand further on: it goes as far as it can,
// so that the same texts always give the same changes.
void slideToTheEnd(std::vector<Run>& runs, const std::vector<char32_t>& a, const std::vector<char32_t>& b)
{
    for (size_t k = 0; k < runs.size(); ++k) {
        Run& run = runs[k];
        const size_t limit = k + 1 < runs.size() ? runs[k + 1].from : a.size();
        const bool insertion = run.from == run.to;
        const bool removal = run.newFrom == run.newTo;
        while ((insertion || removal) && run.to < limit
            && (insertion ? b[run.newFrom] == a[run.to] : a[run.from] == a[run.to])) {
            ++run.from;
            ++run.to;
            ++run.newFrom;
            ++run.newTo;
        }
    }
}

// Joins two changes when what they leave between them is no longer than either: characters shared by chance.
bool joinedOnce(std::vector<Run>& runs)
{
    for (size_t k = 1; k < runs.size(); ++k) {
        const size_t shared = runs[k].from - runs[k - 1].to;
        if (shared <= runs[k - 1].weight() && shared <= runs[k].weight()) {
            runs[k - 1].to = runs[k].to;
            runs[k - 1].newTo = runs[k].newTo;
            runs.erase(runs.begin() + qsizetype(k));
            return true;
        }
    }
    return false;
}

std::vector<Run> changedRuns(const std::vector<char32_t>& a, const std::vector<char32_t>& b)
{
    const size_t shorter = std::min(a.size(), b.size());
    size_t head = 0;
    while (head < shorter && a[head] == b[head])
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::vector<Run> runs = scriptRuns(a, b, head, tail);
    slideToTheEnd(runs, a, b);
    while (joinedOnce(runs)) { }
    return runs;
}

// Where a place of base is in stored, for the edges of an edit: before a stretch the other writer replaced from
// that place on, after what the other writer inserted or replaced there; but the end of a stretch the user replaced
// stays before what the other writer inserted right after it.
qsizetype placed(qsizetype at, const QList<TextMerge::Edit>& theirs, bool endOfStretch)
{
    qsizetype shift = 0;
    for (const TextMerge::Edit& change : theirs) {
        const bool insertion = change.from == change.to;
        if (at < change.from || (at == change.from && (!insertion || endOfStretch)))
            return at + shift;
        if (at <= change.to)
            return change.from + shift + change.inserted.size();
        shift += change.inserted.size() - (change.to - change.from);
    }
    return at + shift;
}

// What the other writer put into stored within [from, to), in order.
QString theirTextWithin(qsizetype from, qsizetype to, const QList<TextMerge::Edit>& theirs)
{
    QString kept;
    qsizetype shift = 0;
    for (const TextMerge::Edit& change : theirs) {
        const qsizetype start = change.from + shift;
        const qsizetype end = start + change.inserted.size();
        const qsizetype first = std::max(start, from);
        const qsizetype last = std::min(end, to);
        if (first < last)
            kept += QStringView(change.inserted).sliced(first - start, last - first);
        shift += change.inserted.size() - (change.to - change.from);
    }
    return kept;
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

QList<Edit> changes(const QString& older, const QString& newer)
{
    QList<Edit> found;
    if (older == newer)
        return found;
    const CodePoints a = codePoints(older);
    const CodePoints b = codePoints(newer);
    for (const Run& run : changedRuns(a.points, b.points)) {
        const qsizetype newFrom = b.places[run.newFrom];
        found.append({a.places[run.from], a.places[run.to], newer.mid(newFrom, b.places[run.newTo] - newFrom)});
    }
    return found;
}

qsizetype moved(qsizetype at, const QList<Edit>& changes)
{
    qsizetype shift = 0;
    for (const Edit& change : changes) {
        if (at <= change.from)
            break;
        if (at < change.to)
            return change.from + shift;
        shift += change.inserted.size() - (change.to - change.from);
    }
    return at + shift;
}

QString rebase(const QString& base, const Edit& mine, const QString& stored)
{
    if (stored == base)
        return applied(base, mine);
    const QString edited = applied(base, mine);
    if (edited == base || edited == stored)
        return stored;
    const QList<Edit> theirs = changes(base, stored);
    const qsizetype start = placed(mine.from, theirs, false);
    const qsizetype end = std::max(start, placed(mine.to, theirs, mine.from < mine.to));
    return stored.left(start) + theirTextWithin(start, end, theirs) + mine.inserted + stored.mid(end);
}

QString rebase(const QString& base, const QString& edited, const QString& stored)
{
    if (stored == base)
        return edited;
    return rebase(base, difference(base, edited), stored);
}

} // namespace TextMerge

#include "GlobalSearch.h"

#include "GlobalSearchBest.h"
#include "GlobalSearchKinds.h"
#include "GlobalSearchRows.h"
#include "GlobalSearchText.h"
#include "LibrarySearch.h"
#include "SearchWorkers.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Text.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string_view>

namespace GlobalSearch {

// The query's words: the first one is also tested as a prefix. The keys kept per record are UTF-8, where a
// substring is found at the same places as in the text.
struct Query {
    QString first;
    QString compactFirst;
    // Whether the ranks kept with the candidates searched are the least they may have: their query's first word
    // begins this one's, so a field that does not start with that word does not start with this one either.
    bool ranksHold = false;
    std::vector<QByteArray> searchTokens;
    std::vector<QByteArray> compactTokens;
};

namespace {

using GlobalSearchKinds::Kind;
using GlobalSearchText::asciiLower;
using GlobalSearchText::isAsciiAlphanumeric;
using Tuning = LibrarySearch::Tuning;

bool foldedStartsWith(const QString& field, const Query& query)
{
    const QString folded = Text::folded(field);
    if (folded.startsWith(query.first))
        return true;
    return !query.compactFirst.isEmpty() && Text::compact(folded).startsWith(query.compactFirst);
}

// Whether the folded field starts with the prefix (with only its letters and digits, for a compact prefix), told from
// the field's start while it is ASCII, which folding keeps in place, lower-cased: 1 yes, 0 no, -1 not known so.
int asciiStartsWith(const QString& field, const QString& prefix, bool lettersAndDigits)
{
    qsizetype matched = 0;
    for (const QChar c : field) {
        if (matched == prefix.size())
            return 1;
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return -1;
        if (lettersAndDigits && !isAsciiAlphanumeric(unit))
            continue;
        if (asciiLower(unit) != prefix.at(matched).unicode())
            return 0;
        ++matched;
    }
    return matched == prefix.size() ? 1 : 0;
}

// Whether the folded field starts with the first token, or its compact form with the compact first token; the field
// is folded only when its ASCII start does not tell.
bool startsWithFirst(const QString& field, const Query& query)
{
    if (field.isEmpty())
        return false;
    const int plain = asciiStartsWith(field, query.first, false);
    if (plain != 0)
        return plain > 0 || foldedStartsWith(field, query);
    if (query.compactFirst.isEmpty())
        return false;
    const int compact = asciiStartsWith(field, query.compactFirst, true);
    return compact < 0 ? foldedStartsWith(field, query) : compact > 0;
}

// A record's folded searched text (UTF-8) and, when kept, its compact form.
struct SearchKeys {
    std::string_view search;
    std::string_view compact;
};

SearchKeys viewOf(const RecordKeySlots::Keys& keys)
{
    return {std::string_view(keys.search.constData(), size_t(keys.search.size())),
        std::string_view(keys.compact.constData(), size_t(keys.compact.size()))};
}

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

using Kept = Narrowing::Kept;
// One is kept for every record a first letter matches.
static_assert(sizeof(Kept) <= 48);

// The compact form is kept for the vehicles (the vehicle list's keys); the others' is read from the folded text.
bool compactContains(const Kept& kept, std::string_view compactToken)
{
    if (kept.compactSize > 0)
        return kept.compact().find(compactToken) != std::string_view::npos;
    return GlobalSearchText::compactContains(kept.search(), compactToken);
}

bool matchesKeys(const Kept& kept, const Query& query)
{
    for (size_t i = 0; i < query.searchTokens.size(); ++i) {
        // A token found as it is is also found in the compact form, where the compact form is kept.
        if (kept.compactSize > 0 && !query.compactTokens[i].isEmpty()) {
            if (kept.compact().find(viewOf(query.compactTokens[i])) == std::string_view::npos)
                return false;
            continue;
        }
        if (kept.search().find(viewOf(query.searchTokens[i])) != std::string_view::npos)
            continue;
        if (query.compactTokens[i].isEmpty() || !compactContains(kept, viewOf(query.compactTokens[i])))
            return false;
    }
    return true;
}

using Candidate = GlobalSearchBest::Candidate;
using Best = GlobalSearchBest;

// A record's row is made once for the searches that keep the rows (its dates and amounts cost more than the
// search); only its rank depends on the query.
Hit rowOf(const Candidate& candidate, HitRows* rows)
{
    if (!rows)
        return GlobalSearchRows::hit(candidate.kind, *candidate.record, candidate.rank, candidate.title);
    // The map is not left to grow with every query.
    if (rows->size() >= Tuning::rowsRemembered)
        rows->clear();
    const auto [at, made] = rows->try_emplace(candidate.record);
    if (made)
        at->second = GlobalSearchRows::hit(candidate.kind, *candidate.record, candidate.rank, candidate.title);
    Hit hit = at->second;
    hit.rank = candidate.rank;
    return hit;
}

Query queryOf(const QStringList& tokens)
{
    Query query;
    if (!tokens.isEmpty()) {
        query.first = tokens.first();
        query.compactFirst = Text::compact(query.first);
    }
    for (const QString& token : tokens) {
        query.searchTokens.push_back(token.toUtf8());
        query.compactTokens.push_back(Text::compact(token).toUtf8());
    }
    return query;
}

std::optional<Query> queryOf(const QString& text)
{
    const QStringList words = tokens(text);
    if (words.isEmpty())
        return std::nullopt;
    return queryOf(words);
}

// Every leading field is a word's start in the searched text: a text none of whose words starts with the first word
// spares reading the record's fields, which lie all over the memory.
int rankOf(Kind kind, const Kept& kept, const Query& query)
{
    const GlobalSearchKinds::Entry& entry = GlobalSearchKinds::all[kind];
    if (entry.leading
        && GlobalSearchText::aWordStartsWith(
            kept.search(), viewOf(query.searchTokens.front()), viewOf(query.compactTokens.front()))) {
        for (const QString* field : entry.leading(*kept.record)) {
            if (field && startsWithFirst(*field, query))
                return entry.leadingRank;
        }
    }
    return entry.otherRank;
}

// The title is made once per record for the searches that keep it.
void offer(Best& best, Kind kind, Kept& kept, const Query& query)
{
    const int rank = rankOf(kind, kept, query);
    kept.rank = qint8(rank);
    if (!best.wants(rank))
        return;
    if (!kept.title)
        kept.title = std::make_unique<QString>(GlobalSearchKinds::all[kind].title(*kept.record));
    best.offer(rank, kind, kept.place, *kept.record, *kept.title);
}

// What a search made of a record.
enum class Seen {
    dropped, // it did not match
    candidate, // a longer query may match it: it matched, or it was left untested as no better hit could come from it
    waiting, // its folded text is still being made
};

// keysOf(kind, record, place) gives the folded searched text of a record not read yet, none while it is still being
// folded.
template <class KeysOf> Seen see(Best& best, const Query& query, Kind kind, Kept& kept, KeysOf& keysOf)
{
    if (!query.ranksHold)
        kept.rank = -1;
    if (!best.wants(std::max(GlobalSearchKinds::all[kind].topRank(), int(kept.rank)), kind, kept))
        return Seen::candidate;
    if (!kept.read) {
        const std::optional<SearchKeys> keys = keysOf(kind, *kept.record, kept.place);
        if (!keys)
            return Seen::waiting;
        kept.setTexts(keys->search, keys->compact);
    }
    if (!matchesKeys(kept, query))
        return Seen::dropped;
    offer(best, kind, kept, query);
    return Seen::candidate;
}

QList<Hit> hitsOf(const Best& best, HitRows* rows)
{
    QList<Hit> hits;
    for (const Candidate& candidate : best.sorted())
        hits.append(rowOf(candidate, rows));
    return hits;
}

} // namespace

// A search over every record of a context that could not read them all yet: its best hits so far, and per kind, the
// place in the store's order (deleted records counted) from which its records are still to be searched and the
// candidates found among them since. The texts come in in the store's order, so a kind's walk stops at the first record
// whose text is still being folded and goes on from there.
struct Unfinished {
    struct Walk {
        std::optional<size_t> rest = size_t(0);
        std::vector<Kept> later;
    };
    Query query;
    Best best;
    GlobalSearchKinds::PerKind<Walk> walks;
};

namespace {

// The folded searched texts of a context's records, read kind after kind, each kind in the store's order as the blocks
// were made. When waiting, every text is taken in first; otherwise those still being folded are none.
class ContextTexts {
public:
    ContextTexts(ModelContext& context, bool wait)
    {
        LibrarySearch& search = LibrarySearch::of(context);
        for (Kind kind = 0; kind < GlobalSearchKinds::count; ++kind) {
            RecordKeyCache& cache = search.cache(kind);
            if (wait)
                cache.awaitSearchKeys();
            bool moreToTake = false;
            const bool keysMade = wait || cache.takeSearchKeysIfMade(moreToTake);
            // Until they are, a search that waits for them has them made between the events.
            if (!keysMade)
                cache.takeSearchKeysBetweenEvents();
            m_kinds[kind] = {&cache, search.compactKeys(kind), keysMade, 0};
            m_moreToTake = m_moreToTake || moreToTake;
            m_leases[kind] = cache.lease();
        }
    }

    // Whether every record's text can be read, none of them being still folded.
    bool complete() const
    {
        return std::all_of(m_kinds.begin(), m_kinds.end(),
            [](const KindTexts& texts) { return texts.keysMade && texts.cache->block().complete(); });
    }

    // Whether keys made ahead are left to take in at the next go: the search may go on at once.
    bool moreToTake() const { return m_moreToTake; }

    // The views given stay valid while the leases live.
    const GlobalSearchKinds::PerKind<KeyLease>& leases() const { return m_leases; }

    // The record's place among its kind's in the store's order finds its keys faster.
    std::optional<SearchKeys> operator()(Kind kind, const Record& record, quint32 place)
    {
        KindTexts& texts = m_kinds[kind];
        RecordKeyCache& cache = *texts.cache;
        const KeyLease& lease = m_leases[kind];
        // A record whose text is still to come is asked for again by the walk that goes on from it.
        const size_t cursor = texts.cursor;
        const SearchTextBlock::Found block = cache.block().text(record, texts.cursor, lease);
        if (block.status == SearchTextBlock::Found::ready)
            return SearchKeys{block.text, {}};
        if (block.status == SearchTextBlock::Found::pending) {
            texts.cursor = cursor;
            return std::nullopt;
        }
        if (const auto keys = cache.recordSlots().searchKeys(record, lease, place))
            return SearchKeys{keys->search, keys->compact};
        // Its keys may be among those the workers are still making.
        if (!texts.keysMade)
            return std::nullopt;
        const RecordKeySlots::SearchView keys = cache.recordSlots().keepSearchKeys(
            record, GlobalSearchKinds::all[kind].text(record), texts.compact, lease, place);
        return SearchKeys{keys.search, keys.compact};
    }

private:
    struct KindTexts {
        RecordKeyCache* cache;
        // Whether its keys keep a compact form beside the folded text.
        bool compact;
        // Whether no key of a record is still being made.
        bool keysMade;
        // Where the walk over its block stands.
        size_t cursor;
    };

    GlobalSearchKinds::PerKind<KindTexts> m_kinds{};
    GlobalSearchKinds::PerKind<KeyLease> m_leases;
    bool m_moreToTake = false;
};

// Calls the action with each live record of the kind and its place, in the store's order.
template <class Action> void forEachOf(const ModelContext& context, Kind kind, Action&& action)
{
    context.forEachFrom(GlobalSearchKinds::all[kind].type, 0, [&action](const Record& record, size_t place) {
        action(record, quint32(place));
        return true;
    });
}

// At least the count of the kind's live records, told without looking at each.
size_t countOf(const ModelContext& context, Kind kind)
{
    return context.storedCount(GlobalSearchKinds::all[kind].type);
}

// Every record of the kind, in the store's order, none of them tested yet.
std::vector<Kept> untestedOf(const ModelContext& context, Kind kind)
{
    std::vector<Kept> list;
    list.reserve(countOf(context, kind));
    forEachOf(context, kind, [&list](const Record& record, quint32 place) {
        Kept& kept = list.emplace_back();
        kept.record = &record;
        kept.place = place;
    });
    return list;
}

// A search over every record whose texts can all be read, kind after kind, as a single pass would go but with each
// kind cut into pieces that the search's threads take as they come free. Each thread starts from the best hits of the
// kinds before and keeps its own; the best of the threads' are the best of the kind, whatever thread found them, as
// the order of the hits is a total one, and the matches stay in the store's order. As in a single pass, a kind none
// of whose records could enter the hits is left untested: the kinds before it alone decide that, for once a match of
// the kind has entered the hits, a match of a rank no better than the kind's best stays in them. The threads read
// only the folded texts, which this thread gathered, and the records' own texts, for their ranks and titles; nothing
// changes while they run.
void searchEvery(
    Best& best, const Query& query, ModelContext& context, ContextTexts& texts, Narrowing* found, size_t pieceSize)
{
    std::vector<Kept> scratch;
    for (Kind kind = 0; kind < GlobalSearchKinds::count; ++kind) {
        std::vector<Kept>& list = found ? found->candidates[kind] : scratch;
        list.clear();
        if (!best.wants(GlobalSearchKinds::all[kind].topRank())) {
            if (found)
                found->untested[kind] = true;
            continue;
        }
        list.reserve(countOf(context, kind));
        forEachOf(context, kind, [&](const Record& record, quint32 place) {
            const std::optional<SearchKeys> keys = texts(kind, record, place);
            Q_ASSERT(keys);
            Kept& kept = list.emplace_back();
            kept.record = &record;
            kept.place = place;
            kept.setTexts(keys->search, keys->compact);
        });
        const std::vector<std::pair<size_t, size_t>> pieces = SearchWorkers::pieces(list.size(), pieceSize);
        std::atomic<size_t> nextPiece = 0;
        SearchWorkers& workers = LibrarySearch::of(context).workers();
        std::vector<std::vector<Candidate>> bestOfHelpers(workers.helpersFor(pieces.size()));
        workers.run(bestOfHelpers.size(), [&](size_t helper) {
            Best local(best.heap());
            for (size_t piece = nextPiece++; piece < pieces.size(); piece = nextPiece++) {
                for (size_t i = pieces[piece].first; i < pieces[piece].second; ++i) {
                    Kept& kept = list[i];
                    if (matchesKeys(kept, query))
                        offer(local, kind, kept, query);
                    else
                        kept.record = nullptr;
                }
            }
            bestOfHelpers[helper] = local.sorted();
        });
        std::erase_if(list, [](const Kept& kept) { return !kept.record; });
        for (std::vector<Candidate>& bestOfHelper : bestOfHelpers) {
            for (Candidate& candidate : bestOfHelper) {
                // Those of the kinds before are already in; after a match of the helper's that does not enter, its
                // next ones, which come after it, do not either.
                if (candidate.kind == kind && !best.offer(std::move(candidate)))
                    break;
            }
        }
    }
}

// One go of a search that could not read every text yet, over each kind from where its last go stopped, until every
// record was searched, the texts still being folded were reached or the go has taken its time. It goes alone: the
// workers that fold the texts keep the processors busy meanwhile, and a search worker that the system left waiting
// would hold this thread up, and the events with it. Once every record was searched, found's candidates are
// complete, in the store's order. The go lasts goNanoseconds, counted from clock's start.
QList<Hit> goOn(ModelContext& context, Narrowing& found, const std::shared_ptr<Unfinished>& search, ContextTexts& texts,
    HitRows* rows, const QElapsedTimer& clock, qint64 goNanoseconds)
{
    found.leases = texts.leases();
    const bool allFolded = texts.complete();
    found.moreReady = false;
    size_t walked = 0;
    for (Kind kind = 0; kind < GlobalSearchKinds::count; ++kind) {
        std::optional<size_t>& rest = search->walks[kind].rest;
        if (!rest || found.moreReady)
            continue;
        std::vector<Kept>& later = search->walks[kind].later;
        // A kind none of whose records could enter is left untested at once, as see() would leave each of them.
        if (*rest == 0 && later.empty() && found.candidates[kind].empty()
            && !search->best.wants(GlobalSearchKinds::all[kind].topRank())) {
            found.untested[kind] = true;
            rest.reset();
            continue;
        }
        // Room for every record of the kind at once: growing the list as it fills would copy it and touch fresh pages
        // again at each step, and a reservation only takes the pages the matches fill.
        if (later.capacity() == 0)
            later.reserve(countOf(context, kind));
        // Set again where the walk stops, if it does.
        const size_t from = *rest;
        rest.reset();
        context.forEachFrom(GlobalSearchKinds::all[kind].type, from, [&](const Record& record, size_t place) {
            if (++walked % Tuning::recordsPerGoLook == 0 && clock.nsecsElapsed() > goNanoseconds)
                found.moreReady = true;
            Kept kept;
            kept.record = &record;
            kept.place = quint32(place);
            const Seen seen = found.moreReady ? Seen::waiting : see(search->best, search->query, kind, kept, texts);
            if (seen == Seen::waiting) {
                rest = place;
                return false;
            }
            if (seen == Seen::candidate)
                later.push_back(std::move(kept));
            return true;
        });
    }
    found.complete = allFolded
        && std::none_of(search->walks.begin(), search->walks.end(),
            [](const Unfinished::Walk& walk) { return walk.rest.has_value(); });
    if (!found.complete) {
        found.moreReady = found.moreReady || texts.moreToTake();
        return hitsOf(search->best, rows);
    }
    found.unfinished.reset();
    for (size_t kind = 0; kind < found.candidates.size(); ++kind) {
        std::vector<Kept>& candidates = found.candidates[kind];
        std::vector<Kept>& later = search->walks[kind].later;
        if (candidates.empty()) {
            candidates = std::move(later);
            continue;
        }
        const auto before = qsizetype(candidates.size());
        candidates.insert(
            candidates.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
        std::inplace_merge(candidates.begin(), candidates.begin() + before, candidates.end(),
            [](const Kept& a, const Kept& b) { return a.place < b.place; });
    }
    return hitsOf(search->best, rows);
}

// Tests the records of the list with see() and leaves in it, in their order, the candidates. Tells the place of the
// first record whose text is still being folded, if any; when untilWaiting, the list ends before it.
template <class KeysOf>
std::optional<quint32> sift(
    std::vector<Kept>& list, Best& best, const Query& query, Kind kind, KeysOf& keysOf, bool untilWaiting)
{
    std::optional<quint32> waiting;
    size_t staying = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Seen seen = see(best, query, kind, list[i], keysOf);
        if (seen == Seen::waiting && !waiting) {
            waiting = list[i].place;
            if (untilWaiting)
                break;
        }
        if (seen == Seen::candidate && staying++ != i)
            list[staying - 1] = std::move(list[i]);
    }
    list.erase(list.begin() + qsizetype(staying), list.end());
    return waiting;
}

// A search narrowed from one that could not read every text yet (within's), which it goes on with: the records that one
// walked are looked at only among its candidates, and each kind's walk goes on from where it stopped. A candidate it
// left unread may have its text still being folded: the kind's walk then goes on from that one, the candidates before
// it kept. The kinds it left untested are walked from their start, when the new best wants them.
QList<Hit> goOnNarrowed(
    Query query, ModelContext& context, Narrowing& within, Narrowing& found, ContextTexts& texts, HitRows* rows)
{
    // The candidates are sifted within the go's time.
    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<Unfinished> previous = std::move(within.unfinished);
    const auto search = std::make_shared<Unfinished>();
    search->query = std::move(query);
    for (Kind kind = 0; kind < GlobalSearchKinds::count; ++kind) {
        Q_ASSERT(within.candidates[kind].empty());
        if (within.untested[kind])
            continue;
        Unfinished::Walk& walk = search->walks[kind];
        walk = std::move(previous->walks[kind]);
        if (const std::optional<quint32> waiting = sift(walk.later, search->best, search->query, kind, texts, true))
            walk.rest = *waiting;
    }
    found.unfinished = search;
    return goOn(context, found, search, texts, rows, clock, Tuning::keyGoNanoseconds);
}

} // namespace

QStringList tokens(const QString& query)
{
    return Text::folded(query).split(u' ', Qt::SkipEmptyParts);
}

bool matches(const QStringList& fields, const QStringList& tokens)
{
    RecordKeySlots::Keys keys;
    RecordKeySlots::makeSearchKeys(Text::joinPresent(fields, QStringLiteral(" ")), false, keys);
    Kept kept;
    kept.setTexts(viewOf(keys).search, {});
    return matchesKeys(kept, queryOf(tokens));
}

bool narrows(const QStringList& next, const QStringList& previous)
{
    // A token without letters or digits must be found as it is; a longer token with some may be found in the compact
    // form alone, where the shorter one is not.
    return !previous.isEmpty() && std::all_of(previous.begin(), previous.end(), [&next](const QString& old) {
        const bool oldHasCompact = !Text::compact(old).isEmpty();
        return std::any_of(next.begin(), next.end(), [&](const QString& token) {
            return token.contains(old) && (oldHasCompact || Text::compact(token).isEmpty());
        });
    });
}

QList<Hit> find(const QString& text, const Records& records)
{
    const std::optional<Query> query = queryOf(text);
    if (!query)
        return {};
    Best best;
    RecordKeySlots::Keys keys;
    const auto keysOf = [&keys](Kind kind, const Record& record, quint32) {
        RecordKeySlots::makeSearchKeys(GlobalSearchKinds::all[kind].text(record), false, keys);
        return std::optional(viewOf(keys));
    };
    const auto all = [&](const auto& list) {
        using T = typename std::decay_t<decltype(list)>::value_type::element_type;
        const Kind kind = GlobalSearchKinds::kindOf(T::staticType);
        for (qsizetype i = 0; i < list.size(); ++i) {
            Kept kept;
            kept.record = list.at(i).get();
            kept.place = quint32(i);
            (void)see(best, *query, kind, kept, keysOf);
        }
    };
    // In the table's order, as the search over a context goes.
    all(records.clients);
    all(records.vehicles);
    all(records.jobs);
    all(records.documents);
    all(records.expenses);
    return hitsOf(best, nullptr);
}

QList<Hit> find(const QString& text, ModelContext& context, qsizetype pieceSize)
{
    return findIn(text, context, nullptr, nullptr, nullptr, pieceSize);
}

QList<Hit> findIn(
    const QString& text, ModelContext& context, Narrowing* within, Narrowing* found, HitRows* rows, qsizetype pieceSize)
{
    // Waiting for every folded text: taken in at the first search, which a panel that waits runs with its empty query
    // as it opens, rather than at the first key.
    ContextTexts texts(context, !found);
    if (found) {
        found->complete = texts.complete();
        found->leases = texts.leases();
    }
    std::optional<Query> query = queryOf(text);
    if (!query)
        return {};
    if (found)
        found->first = query->first;
    if (within) {
        query->ranksHold = !within->first.isEmpty() && query->first.startsWith(within->first);
        if (within->unfinished) {
            Q_ASSERT(found);
            return goOnNarrowed(std::move(*query), context, *within, *found, texts, rows);
        }
        Best best;
        for (size_t kind = 0; kind < within->candidates.size(); ++kind) {
            // Records left untested, whose ranks are not known, stay so as long as none of their kind could enter.
            if (within->untested[kind]) {
                if (!best.wants(GlobalSearchKinds::all[kind].topRank()))
                    continue;
                within->candidates[kind] = untestedOf(context, kind);
                within->untested[kind] = false;
            }
            if (sift(within->candidates[kind], best, *query, kind, texts, false) && found)
                found->complete = false;
        }
        if (found) {
            found->candidates = std::move(within->candidates);
            found->untested = within->untested;
        }
        return hitsOf(best, rows);
    }
    if (texts.complete()) {
        Best best;
        searchEvery(best, *query, context, texts, found, size_t(pieceSize));
        return hitsOf(best, rows);
    }
    // A search that cannot read every text yet is kept for resume(), which takes its first go at once.
    Q_ASSERT(found);
    const auto unfinished = std::make_shared<Unfinished>();
    unfinished->query = *query;
    found->unfinished = unfinished;
    QElapsedTimer clock;
    clock.start();
    return goOn(context, *found, unfinished, texts, rows, clock, Tuning::keyGoNanoseconds);
}

QList<Hit> resume(ModelContext& context, Narrowing& found, HitRows* rows)
{
    // Held here: the go lets found's go once it is over.
    const std::shared_ptr<Unfinished> search = found.unfinished;
    if (!search)
        return {};
    ContextTexts texts(context, false);
    QElapsedTimer clock;
    clock.start();
    return goOn(context, found, search, texts, rows, clock, Tuning::goNanoseconds);
}

std::vector<RecordListModel::Setup> keySetups()
{
    std::vector<RecordListModel::Setup> setups;
    for (const GlobalSearchKinds::Entry& entry : GlobalSearchKinds::all) {
        if (entry.ownKeys())
            setups.push_back(entry.keySetup());
    }
    return setups;
}

QString hint(const QString& query, qsizetype hitCount, bool complete)
{
    if (Text::trimSpacesAndNewlines(query).isEmpty())
        return QStringLiteral("Tapez pour chercher dans toutes vos données. ↑ ↓ pour choisir, Entrée pour ouvrir, "
                              "Échap pour fermer.");
    if (hitCount == 0 && complete)
        return QStringLiteral("Aucun résultat.");
    return QString();
}

int moveSelection(int selected, int step, qsizetype count)
{
    if (count <= 0)
        return selected;
    const int rows = int(count);
    return ((selected + step) % rows + rows) % rows;
}

} // namespace GlobalSearch

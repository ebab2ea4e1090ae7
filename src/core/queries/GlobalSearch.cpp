#include "GlobalSearch.h"

#include "RecordReaders.h"
#include "VehicleList.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/DocumentKindLabel.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/Text.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace GlobalSearch {

namespace {

const QString separator = QStringLiteral(" · ");

// The query's words: the first one is also tested as a prefix. The keys kept per record are UTF-8, where a
// substring is found at the same places as in the text.
struct Query {
    QString first;
    QString compactFirst;
    std::vector<QByteArray> searchTokens;
    std::vector<QByteArray> compactTokens;
};

bool foldedStartsWith(const QString& field, const Query& query)
{
    const QString folded = Text::folded(field);
    if (folded.startsWith(query.first))
        return true;
    return !query.compactFirst.isEmpty() && Text::compact(folded).startsWith(query.compactFirst);
}

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

bool isAsciiAlphanumeric(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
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

bool anyStartsWithFirst(std::initializer_list<QString> fields, const Query& query)
{
    return std::any_of(
        fields.begin(), fields.end(), [&](const QString& field) { return startsWithFirst(field, query); });
}

// A record's folded searched text (UTF-8) and, when kept, its compact form.
struct SearchKeys {
    std::string_view search;
    std::string_view compact;
};

SearchKeys viewOf(const RecordKeyCache::Keys& keys)
{
    return {std::string_view(keys.search.constData(), size_t(keys.search.size())),
        std::string_view(keys.compact.constData(), size_t(keys.compact.size()))};
}

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

using Kept = Narrowing::Kept;

// The compact form of a folded text, which is UTF-8.
std::string compactOf(std::string_view folded)
{
    std::string compact;
    compact.reserve(folded.size());
    const char* at = folded.data();
    const char* const end = at + folded.size();
    while (at < end) {
        const auto lead = quint8(*at);
        if (lead < 0x80) {
            if (isAsciiAlphanumeric(lead))
                compact.push_back(*at);
            ++at;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (end - at < length)
            break;
        char32_t scalar = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i)
            scalar = (scalar << 6) | (quint8(at[i]) & 0x3F);
        if (Text::keptInCompact(scalar))
            compact.append(at, size_t(length));
        at += length;
    }
    return compact;
}

// Whether the compact form of the record's folded text holds the compact token. The compact form is kept for the
// vehicles (the vehicle list's keys); for the others it is made from the folded text the first time a token needs it.
bool compactContains(Kept& kept, std::string_view compactToken)
{
    if (!kept.keptCompact.empty())
        return kept.keptCompact.find(compactToken) != std::string_view::npos;
    if (!kept.compactMade) {
        kept.madeCompact = compactOf(kept.search);
        kept.compactMade = true;
    }
    return kept.madeCompact.find(compactToken) != std::string::npos;
}

bool matchesKeys(Kept& kept, const Query& query)
{
    for (size_t i = 0; i < query.searchTokens.size(); ++i) {
        if (kept.search.find(viewOf(query.searchTokens[i])) != std::string_view::npos)
            continue;
        if (query.compactTokens[i].isEmpty() || !compactContains(kept, viewOf(query.compactTokens[i])))
            return false;
    }
    return true;
}

QString buyerLabel(const BillingDocument& document)
{
    const PartyInfo buyer = document.buyerInfo();
    return buyer.company.isEmpty() ? buyer.name : buyer.company;
}

QString ownerName(const Vehicle* vehicle)
{
    const auto owner = vehicle ? vehicle->client() : nullptr;
    return owner ? owner->fullName() : QString();
}

// The searched fields of each kind, joined as a match reads them. The vehicle's are the vehicle list's, which keeps
// empty fields: as no token holds a space, an extra space between two fields changes no match.
QString clientText(const Client& client)
{
    return Text::joinPresent(
        {client.fullName(), client.company(), client.email(), client.phone(), client.city(), client.vatNumber()},
        QStringLiteral(" "));
}

QString jobText(const Job& job)
{
    const auto vehicle = job.vehicle();
    return Text::joinPresent(
        {job.service(), job.stage(), job.tool(), job.notes(), vehicle ? vehicle->displayName() : QString(),
            vehicle ? vehicle->plate() : QString(), ownerName(vehicle.get())},
        QStringLiteral(" "));
}

QString documentText(const BillingDocument& document)
{
    return Text::joinPresent(
        {document.number().value_or(QString()), documentKindLabel(document.kind()), buyerLabel(document),
            document.vehicleLabel(), document.structuredReference().value_or(QString())},
        QStringLiteral(" "));
}

QString expenseText(const Expense& expense)
{
    return Text::joinPresent(
        {expense.supplier(), expense.supplierVat(), expense.reference(), expense.details()}, QStringLiteral(" "));
}

// A document's buyer label reads its client when the document keeps no buyer of its own.
void documentsReading(Record& changed, const std::function<void(Record&)>& reader)
{
    if (changed.type() == RecordType::client) {
        for (const auto& document : static_cast<Client&>(changed).documents())
            reader(*document);
    }
}

enum class Kind { client, vehicle, job, document, expense };

// A match on its way into the best maxHits: enough to order it, its texts made only if it stays.
struct Candidate {
    int rank;
    qsizetype order;
    QString title;
    Kind kind;
    const Record* record;
};

// The best maxHits matches seen so far, the worst of them on top of a heap, in the order of a stable sort by rank
// and title: equal ones by their order of arrival.
class Best {
public:
    // Titles are ordered as a Belgian reads them whatever the system's locale ("C" orders by code units).
    Best() : m_collator(QLocale(QLocale::French, QLocale::Belgium))
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    // Whether a match of that rank could still enter.
    bool wants(int rank) const { return m_heap.size() < size_t(maxHits) || rank <= m_heap.front().rank; }

    void offer(int rank, Kind kind, const Record& record, QString title)
    {
        Candidate candidate{rank, m_order++, std::move(title), kind, &record};
        if (m_heap.size() < size_t(maxHits)) {
            m_heap.push_back(std::move(candidate));
            std::push_heap(m_heap.begin(), m_heap.end(), less());
        } else if (less()(candidate, m_heap.front())) {
            std::pop_heap(m_heap.begin(), m_heap.end(), less());
            m_heap.back() = std::move(candidate);
            std::push_heap(m_heap.begin(), m_heap.end(), less());
        }
    }

    std::vector<Candidate> sorted()
    {
        std::sort_heap(m_heap.begin(), m_heap.end(), less());
        return std::move(m_heap);
    }

private:
    struct Less {
        const QCollator* collator;
        bool operator()(const Candidate& a, const Candidate& b) const
        {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            const int byTitle = collator->compare(a.title, b.title);
            if (byTitle != 0)
                return byTitle < 0;
            return a.order < b.order;
        }
    };

    Less less() const { return {&m_collator}; }

    QCollator m_collator;
    std::vector<Candidate> m_heap;
    qsizetype m_order = 0;
};

QString vehicleTitle(const Vehicle& vehicle)
{
    QString title = vehicle.displayName();
    if (!vehicle.plate().isEmpty())
        title += separator + vehicle.plate().toUpper();
    return title;
}

QString jobTitle(const Job& job)
{
    const auto vehicle = job.vehicle();
    return job.title() + QStringLiteral(" — ") + (vehicle ? vehicle->displayName() : QStringLiteral("—"));
}

QString documentTitle(const BillingDocument& document)
{
    return documentKindLabel(document.kind()) + u' ' + document.number().value_or(QStringLiteral("(brouillon)"));
}

QString expenseTitle(const Expense& expense)
{
    return expense.supplier().isEmpty() ? QStringLiteral("Dépense") : expense.supplier();
}

Hit clientHit(const std::shared_ptr<Client>& client, int rank, const QString& title)
{
    QStringList details;
    for (const QString& detail : {client->company(), client->phone(), client->email(), client->city()}) {
        if (!detail.isEmpty() && detail != title)
            details.append(detail);
    }
    return {u'c' + client->uuid(), QStringLiteral("person.fill"), title, details.join(separator),
        QStringLiteral("Client"), rank, client};
}

Hit vehicleHit(const std::shared_ptr<Vehicle>& vehicle, int rank, const QString& title)
{
    const QString vin = vehicle->vin().isEmpty() ? QString() : QStringLiteral("VIN ") + vehicle->vin();
    return {u'v' + vehicle->uuid(), QStringLiteral("car.fill"), title,
        Text::joinPresent({ownerName(vehicle.get()), vehicle->engine(), vin}, separator), QStringLiteral("Véhicule"),
        rank, vehicle};
}

Hit jobHit(const std::shared_ptr<Job>& job, int rank, const QString& title)
{
    return {u'j' + job->uuid(), QStringLiteral("bolt.fill"), title,
        Text::joinPresent(
            {Format::date(job->date(), false), ownerName(job->vehicle().get()), job->status()}, separator),
        QStringLiteral("Intervention"), rank, job};
}

Hit documentHit(const std::shared_ptr<BillingDocument>& document, int rank, const QString& title)
{
    const QString kindLabel = documentKindLabel(document->kind());
    const DocumentTotals totals(document->lines(), document->vatMode());
    const QString subtitle = buyerLabel(*document) + separator + Money::format(totals.netCents + totals.vatCents())
        + separator + Format::date(document->issueDate().value_or(document->createdAt()), false);
    return {u'd' + document->uuid(), QStringLiteral("doc.text.fill"), title, subtitle, kindLabel, rank, document};
}

Hit expenseHit(const std::shared_ptr<Expense>& expense, int rank, const QString& title)
{
    return {u'e' + expense->uuid(), QStringLiteral("building.columns.fill"), title,
        Text::joinPresent(
            {Format::date(expense->date(), false), expense->details(), Money::format(expense->grossCents())},
            separator),
        QStringLiteral("Dépense"), rank, expense};
}

Hit hitOf(const Candidate& candidate)
{
    const auto record = std::const_pointer_cast<Record>(candidate.record->shared_from_this());
    switch (candidate.kind) {
    case Kind::client:
        return clientHit(std::static_pointer_cast<Client>(record), candidate.rank, candidate.title);
    case Kind::vehicle:
        return vehicleHit(std::static_pointer_cast<Vehicle>(record), candidate.rank, candidate.title);
    case Kind::job:
        return jobHit(std::static_pointer_cast<Job>(record), candidate.rank, candidate.title);
    case Kind::document:
        return documentHit(std::static_pointer_cast<BillingDocument>(record), candidate.rank, candidate.title);
    case Kind::expense:
        return expenseHit(std::static_pointer_cast<Expense>(record), candidate.rank, candidate.title);
    }
    return {};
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

int rankOf(Kind kind, const Record& record, const Query& query)
{
    switch (kind) {
    case Kind::client: {
        const auto& client = static_cast<const Client&>(record);
        return anyStartsWithFirst({client.lastName(), client.firstName(), client.company()}, query) ? 0 : 2;
    }
    case Kind::vehicle: {
        const auto& vehicle = static_cast<const Vehicle&>(record);
        return anyStartsWithFirst({vehicle.plate(), vehicle.vin()}, query) ? 0 : 3;
    }
    case Kind::job:
        return 4;
    case Kind::document: {
        const auto& document = static_cast<const BillingDocument&>(record);
        return document.number() && startsWithFirst(*document.number(), query) ? 0 : 3;
    }
    case Kind::expense: {
        const auto& expense = static_cast<const Expense&>(record);
        return anyStartsWithFirst({expense.supplier(), expense.reference()}, query) ? 1 : 4;
    }
    }
    return 4;
}

QString titleOf(Kind kind, const Record& record)
{
    switch (kind) {
    case Kind::client:
        return static_cast<const Client&>(record).fullName();
    case Kind::vehicle:
        return vehicleTitle(static_cast<const Vehicle&>(record));
    case Kind::job:
        return jobTitle(static_cast<const Job&>(record));
    case Kind::document:
        return documentTitle(static_cast<const BillingDocument&>(record));
    case Kind::expense:
        return expenseTitle(static_cast<const Expense&>(record));
    }
    return {};
}

// The title is made once per record for the searches that keep it.
void offer(Best& best, Kind kind, Kept& kept, const Query& query)
{
    const int rank = rankOf(kind, *kept.record, query);
    if (!best.wants(rank))
        return;
    if (kept.title.isNull())
        kept.title = titleOf(kind, *kept.record);
    best.offer(rank, kind, *kept.record, kept.title);
}

// The walk over the five kinds: walk(each) calls each(kind, kept) for every record of a kind, kind after kind, which
// says whether a longer query may match the record: it matched, or it was left untested as no better hit could come
// from it. keysOf(kind, record) gives the folded searched text of a record not read yet, none while it is still being
// folded; found->complete, when given, says whether that happened.
template <class Walk, class KeysOf>
QList<Hit> findWith(const Query& query, Walk walk, KeysOf keysOf, Narrowing* found = nullptr)
{
    Best best;
    walk([&](Kind kind, Kept& kept) {
        // The best rank a record of the kind may have.
        static constexpr int bestRank[] = {0, 0, 4, 0, 1};
        const bool tested = best.wants(bestRank[int(kind)]);
        if (tested && !kept.read) {
            const std::optional<SearchKeys> keys = keysOf(kind, *kept.record);
            if (!keys) {
                if (found)
                    found->complete = false;
                return false;
            }
            kept.search = keys->search;
            kept.keptCompact = keys->compact;
            kept.read = true;
        }
        if (tested && !matchesKeys(kept, query))
            return false;
        if (tested)
            offer(best, kind, kept, query);
        return true;
    });
    QList<Hit> hits;
    for (const Candidate& candidate : best.sorted())
        hits.append(hitOf(candidate));
    return hits;
}

QString searchedText(Kind kind, const Record& record)
{
    switch (kind) {
    case Kind::client:
        return clientText(static_cast<const Client&>(record));
    case Kind::vehicle:
        return VehicleList::searchText(static_cast<const Vehicle&>(record));
    case Kind::job:
        return jobText(static_cast<const Job&>(record));
    case Kind::document:
        return documentText(static_cast<const BillingDocument&>(record));
    case Kind::expense:
        return expenseText(static_cast<const Expense&>(record));
    }
    return {};
}

} // namespace

QStringList tokens(const QString& query)
{
    return Text::folded(query).split(u' ', Qt::SkipEmptyParts);
}

bool matches(const QStringList& fields, const QStringList& tokens)
{
    RecordKeyCache::Keys keys;
    RecordKeyCache::makeSearchKeys(Text::joinPresent(fields, QStringLiteral(" ")), false, keys);
    Kept kept;
    kept.search = viewOf(keys).search;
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
    const auto walk = [&records](const auto& each) {
        const auto all = [&each](Kind kind, const auto& list) {
            for (const auto& record : list) {
                Kept kept;
                kept.record = record.get();
                (void)each(kind, kept);
            }
        };
        all(Kind::client, records.clients);
        all(Kind::vehicle, records.vehicles);
        all(Kind::job, records.jobs);
        all(Kind::document, records.documents);
        all(Kind::expense, records.expenses);
    };
    RecordKeyCache::Keys keys;
    return findWith(*query, walk, [&keys](Kind kind, const Record& record) {
        RecordKeyCache::makeSearchKeys(searchedText(kind, record), false, keys);
        return std::optional(viewOf(keys));
    });
}

QList<Hit> find(const QString& text, ModelContext& context)
{
    return findIn(text, context, nullptr, nullptr);
}

QList<Hit> findIn(const QString& text, ModelContext& context, Narrowing* within, Narrowing* found)
{
    // Waiting for every folded text: taken in at the first search, which a panel that waits runs with its empty query
    // as it opens, rather than at the first key.
    const bool wait = !found;
    const std::vector<RecordListModel::Setup> setups = keySetups();
    std::array<RecordKeyCache*, 5> caches{};
    std::array<bool, 5> keysMade{};
    const auto cacheOf = [&](Kind kind, const RecordListModel::Setup& setup) {
        RecordKeyCache& cache = RecordKeyCache::of(context, setup.sharedKeys, setup.type, setup.readers);
        if (wait)
            cache.awaitSearchKeys();
        keysMade[size_t(kind)] = wait || cache.takeSearchKeysIfMade();
        caches[size_t(kind)] = &cache;
    };
    cacheOf(Kind::client, setups.at(0));
    cacheOf(Kind::vehicle, VehicleList::setup());
    cacheOf(Kind::job, setups.at(1));
    cacheOf(Kind::document, setups.at(2));
    cacheOf(Kind::expense, setups.at(3));
    // Records left untested may be among those still being folded, too.
    if (found) {
        found->complete = std::all_of(keysMade.begin(), keysMade.end(), [](bool made) { return made; })
            && std::all_of(caches.begin(), caches.end(), [](const RecordKeyCache* c) { return c->blockComplete(); });
    }
    const std::optional<Query> query = queryOf(text);
    if (!query)
        return {};
    // The candidates of a narrowed search stay in place, the others moving up over them. Those of a search that cannot
    // read every text are of no use to the next.
    Narrowing* const collect = found && found->complete && !within ? found : nullptr;
    if (collect) {
        collect->candidates[size_t(Kind::client)].reserve(size_t(context.fetchCount<Client>()));
        collect->candidates[size_t(Kind::vehicle)].reserve(size_t(context.fetchCount<Vehicle>()));
        collect->candidates[size_t(Kind::job)].reserve(size_t(context.fetchCount<Job>()));
        collect->candidates[size_t(Kind::document)].reserve(size_t(context.fetchCount<BillingDocument>()));
        collect->candidates[size_t(Kind::expense)].reserve(size_t(context.fetchCount<Expense>()));
    }
    const auto walk = [&context, within, collect](const auto& each) {
        if (within) {
            for (size_t kind = 0; kind < within->candidates.size(); ++kind) {
                std::vector<Kept>& list = within->candidates[kind];
                size_t kept = 0;
                for (size_t i = 0; i < list.size(); ++i) {
                    if (each(Kind(kind), list[i]) && kept++ != i)
                        list[kept - 1] = std::move(list[i]);
                }
                list.erase(list.begin() + qsizetype(kept), list.end());
            }
            return;
        }
        const auto all = [&each, collect](Kind kind) {
            return [&each, collect, kind](const Record& record) {
                Kept kept;
                kept.record = &record;
                if (each(kind, kept) && collect)
                    collect->candidates[size_t(kind)].push_back(std::move(kept));
            };
        };
        context.forEach<Client>(all(Kind::client));
        context.forEach<Vehicle>(all(Kind::vehicle));
        context.forEach<Job>(all(Kind::job));
        context.forEach<BillingDocument>(all(Kind::document));
        context.forEach<Expense>(all(Kind::expense));
    };
    // The walk goes kind after kind, each in the store's order, as the blocks were made.
    std::array<size_t, 5> cursors{};
    const auto keysOf = [&](Kind kind, const Record& record) -> std::optional<SearchKeys> {
        RecordKeyCache& cache = *caches[size_t(kind)];
        const RecordKeyCache::BlockText block = cache.blockText(record, cursors[size_t(kind)]);
        if (block.status == RecordKeyCache::BlockText::kept)
            return SearchKeys{block.text, {}};
        if (block.status == RecordKeyCache::BlockText::pending)
            return std::nullopt;
        RecordKeyCache::Keys& keys = cache.keys(record);
        if (!keys.hasSearch) {
            // Its keys may be among those the workers are still making.
            if (!keysMade[size_t(kind)])
                return std::nullopt;
            RecordKeyCache::makeSearchKeys(searchedText(kind, record), kind == Kind::vehicle, keys);
        }
        return viewOf(keys);
    };
    QList<Hit> hits = findWith(*query, walk, keysOf, found);
    if (within && found)
        found->candidates = std::move(within->candidates);
    return hits;
}

std::vector<RecordListModel::Setup> keySetups()
{
    const auto made = [](auto text, RecordListModel::Readers readers, const QString& name) {
        auto setup = RecordListModel::setup(std::function(text), std::move(readers));
        setup.sharedKeys = QStringLiteral("globalSearch:") + name;
        setup.searchTextsInBlock = true;
        return setup;
    };
    return {made(clientText, {}, QStringLiteral("clients")),
        made(jobText, RecordReaders::jobsReading, QStringLiteral("jobs")),
        made(documentText, documentsReading, QStringLiteral("documents")),
        made(expenseText, {}, QStringLiteral("expenses"))};
}

QString hint(const QString& query, qsizetype hitCount)
{
    if (Text::trimSpacesAndNewlines(query).isEmpty())
        return QStringLiteral("Tapez pour chercher dans toutes vos données. ↑ ↓ pour choisir, Entrée pour ouvrir, "
                              "Échap pour fermer.");
    if (hitCount == 0)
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

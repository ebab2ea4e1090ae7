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
#include <QVarLengthArray>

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

// Whether the compact form of the folded text holds the compact token. The compact form is kept for the vehicles
// (the vehicle list's keys); for the others it is read on the way from the folded text, which is UTF-8.
bool compactContains(const SearchKeys& keys, std::string_view compactToken)
{
    if (!keys.compact.empty())
        return keys.compact.find(compactToken) != std::string_view::npos;
    QVarLengthArray<char, 512> compact;
    const char* at = keys.search.data();
    const char* const end = at + keys.search.size();
    while (at < end) {
        const auto lead = quint8(*at);
        if (lead < 0x80) {
            if (isAsciiAlphanumeric(lead))
                compact.append(*at);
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
            compact.append(at, length);
        at += length;
    }
    return std::string_view(compact.data(), size_t(compact.size())).find(compactToken) != std::string_view::npos;
}

bool matchesKeys(const SearchKeys& keys, const Query& query)
{
    for (size_t i = 0; i < query.searchTokens.size(); ++i) {
        if (keys.search.find(viewOf(query.searchTokens[i])) != std::string_view::npos)
            continue;
        if (query.compactTokens[i].isEmpty() || !compactContains(keys, viewOf(query.compactTokens[i])))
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
    Best() { m_collator.setCaseSensitivity(Qt::CaseInsensitive); }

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

void offer(Best& best, Kind kind, const Record& record, const Query& query)
{
    switch (kind) {
    case Kind::client: {
        const auto& client = static_cast<const Client&>(record);
        const int rank = anyStartsWithFirst({client.lastName(), client.firstName(), client.company()}, query) ? 0 : 2;
        if (best.wants(rank))
            best.offer(rank, kind, record, client.fullName());
        break;
    }
    case Kind::vehicle: {
        const auto& vehicle = static_cast<const Vehicle&>(record);
        const int rank = anyStartsWithFirst({vehicle.plate(), vehicle.vin()}, query) ? 0 : 3;
        if (best.wants(rank))
            best.offer(rank, kind, record, vehicleTitle(vehicle));
        break;
    }
    case Kind::job:
        best.offer(4, kind, record, jobTitle(static_cast<const Job&>(record)));
        break;
    case Kind::document: {
        const auto& document = static_cast<const BillingDocument&>(record);
        const int rank = document.number() && startsWithFirst(*document.number(), query) ? 0 : 3;
        if (best.wants(rank))
            best.offer(rank, kind, record, documentTitle(document));
        break;
    }
    case Kind::expense: {
        const auto& expense = static_cast<const Expense&>(record);
        const int rank = anyStartsWithFirst({expense.supplier(), expense.reference()}, query) ? 1 : 4;
        if (best.wants(rank))
            best.offer(rank, kind, record, expenseTitle(expense));
        break;
    }
    }
}

// The walk over the five kinds: walk(each) calls each(kind, record) for every record of a kind, kind after kind;
// keysOf(kind, record) gives the record's folded searched text, none while it is still being folded. found, when
// given, gets the records a longer query may match: those that matched and those left untested, as no better hit
// could come from them.
template <class Walk, class KeysOf>
QList<Hit> findWith(const Query& query, Walk walk, KeysOf keysOf, Narrowing* found = nullptr)
{
    Best best;
    walk([&](Kind kind, const Record& record) {
        // The best rank a record of the kind may have.
        static constexpr int bestRank[] = {0, 0, 4, 0, 1};
        const bool tested = best.wants(bestRank[int(kind)]);
        const std::optional<SearchKeys> keys = tested ? keysOf(kind, record) : std::nullopt;
        if (tested && !keys) {
            if (found)
                found->complete = false;
            return;
        }
        if (tested && !matchesKeys(*keys, query))
            return;
        if (found)
            found->candidates[size_t(kind)].push_back(&record);
        if (tested)
            offer(best, kind, record, query);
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
    return matchesKeys(viewOf(keys), queryOf(tokens));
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
            for (const auto& record : list)
                each(kind, *record);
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

QList<Hit> findIn(const QString& text, ModelContext& context, const Narrowing* within, Narrowing* found)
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
    const std::optional<Query> query = queryOf(text);
    if (!query)
        return {};
    const auto walk = [&context, within](const auto& each) {
        if (within) {
            for (size_t kind = 0; kind < within->candidates.size(); ++kind) {
                for (const Record* record : within->candidates[kind])
                    each(Kind(kind), *record);
            }
            return;
        }
        context.forEach<Client>([&each](const Record& record) { each(Kind::client, record); });
        context.forEach<Vehicle>([&each](const Record& record) { each(Kind::vehicle, record); });
        context.forEach<Job>([&each](const Record& record) { each(Kind::job, record); });
        context.forEach<BillingDocument>([&each](const Record& record) { each(Kind::document, record); });
        context.forEach<Expense>([&each](const Record& record) { each(Kind::expense, record); });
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
    return findWith(*query, walk, keysOf, found);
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

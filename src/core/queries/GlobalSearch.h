#pragma once

#include "GlobalSearchKinds.h"
#include "RecordListModel.h"
#include "model/Record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class BillingDocument;
class Client;
class Expense;
class Job;
class ModelContext;
class Vehicle;

// The search over every client, vehicle, job, billing document and expense of a library at once. Case and accents
// never matter; the words of the query may come in any order and from any searched field; a word typed without
// its separators (a plate, a VIN, a number) is also looked for in the compact form of the fields, which keeps only
// letters and digits. Records whose identifying field starts with the first word come first.
namespace GlobalSearch {

inline constexpr qsizetype maxHits = 40;

// One line of the result.
struct Hit {
    QString id; // a letter of the kind ("c", "v", "j", "d", "e") and the record's uuid
    QString icon;
    QString title;
    QString subtitle;
    QString kind; // the kind's label
    int rank = 0; // lower first, 0 to 4
    std::shared_ptr<Record> record;

    friend bool operator==(const Hit&, const Hit&) = default;
};

// The records searched, each list in the store's order.
struct Records {
    QList<std::shared_ptr<Client>> clients;
    QList<std::shared_ptr<Vehicle>> vehicles;
    QList<std::shared_ptr<Job>> jobs;
    QList<std::shared_ptr<BillingDocument>> documents;
    QList<std::shared_ptr<Expense>> expenses;
};

// The folded query cut at each plain space (U+0020); empty pieces are dropped, other white space stays inside.
QStringList tokens(const QString& query);

// Whether every token is found in the joined non-empty fields, as they are or, for a token that has a compact
// form, in the compact form of the joined fields: the rule find() applies to each record.
bool matches(const QStringList& fields, const QStringList& tokens);

// The hits of the query, sorted by rank, then title (localised, case-insensitive), then kind and store order, and
// cut to maxHits. A query without tokens gives none. Each record's searched fields are folded afresh.
QList<Hit> find(const QString& query, const Records& records);

// The same over every record of the context, reading the folded fields that the context keeps per record between
// searches (made ahead with the lists' keys, see LibrarySearch). Once every text can be read, the records of each kind
// are cut into pieces of pieceSize records (a size of the search's own when it is 0), which worker threads and this
// one search at once; the hits are the same whatever the pieces.
QList<Hit> find(const QString& query, ModelContext& context, qsizetype pieceSize = 0);

// A search over every record that could not read every text yet, gone on with by resume().
struct Unfinished;

// What a search over a context kept for the next, when the next query extends it.
struct Narrowing {
    // A candidate and what the searches read of it: its folded text (UTF-8, seen in the context's keys under the
    // leases below), the compact form where the keys keep one, and its title once it could be a hit.
    // A search keeps one for every record its first letter matches: the views are cut into pointers and sizes, and
    // the title, made for few of them, is held apart.
    struct Kept {
        const Record* record = nullptr;
        const char* searchData = nullptr;
        const char* compactData = nullptr;
        quint32 searchSize = 0;
        quint32 compactSize = 0;
        std::unique_ptr<QString> title;
        // Its place among the records of its kind in the store's order, deleted ones counted: a walk over them may go
        // on from there.
        quint32 place = 0;
        // Its rank when it was last ranked, the least it may have while the first word grows; -1 when not known.
        qint8 rank = -1;
        bool read = false;

        std::string_view search() const { return {searchData, searchSize}; }
        std::string_view compact() const { return {compactData, compactSize}; }
        void setTexts(std::string_view folded, std::string_view compact)
        {
            searchData = folded.data();
            searchSize = quint32(folded.size());
            compactData = compact.data();
            compactSize = quint32(compact.size());
            read = true;
        }
    };
    // Per kind, in the store's order, the records that matched and those left untested as they could not enter the
    // hits: the only ones a query that extends this one may match.
    GlobalSearchKinds::PerKind<std::vector<Kept>> candidates;
    // Per kind, whether its candidates are all its records, in the store's order, none of them tested yet as none could
    // enter the hits: they are then listed only once a query that extends this one may read them.
    GlobalSearchKinds::PerKind<bool> untested{};
    // The leases of the keys, one per kind, under which the candidates' texts were read: they keep those bytes.
    GlobalSearchKinds::PerKind<KeyLease> leases;
    // The first word of the query whose candidates these are.
    QString first;
    // Whether every record's folded text could be read, none of them being still folded.
    bool complete = true;
    // A search over every record that is not complete, as resume() goes on with it; none once it is.
    std::shared_ptr<Unfinished> unfinished;
    // Whether resume() stopped before it had searched every text that was ready, or left keys made ahead to take in,
    // to go on at once.
    bool moreReady = false;
};

// Whether every record that the tokens next match is also matched by the tokens previous (each of them found
// inside a token of next, and looked for in the compact form only where next's token is too), so that a search for
// next may look among previous's candidates only. Never for previous without tokens.
bool narrows(const QStringList& next, const QStringList& previous);

// The same as find() over the context, over within's candidates only when given (which are moved out of it), without
// waiting: the records whose folded text is still being made ahead are left out (found->complete is then false).
// found, when given, gets what a query that extends this one needs; without it, the search waits for every folded
// text. A within that is not complete (its search kept for resume()) must come with found: the records its search
// walked are looked at only among its candidates, and the walk goes on from where it stopped, as resume() goes on.
// rows, when given, keeps the hits' rows made for records (rank aside) for the next searches, which may be handed
// them as long as no record changed.
// A search over every record is cut into pieces as find() cuts it; found's candidates are the same whatever the pieces.
using HitRows = std::unordered_map<const Record*, Hit>;
QList<Hit> findIn(const QString& query, ModelContext& context, Narrowing* within, Narrowing* found,
    HitRows* rows = nullptr, qsizetype pieceSize = 0);

// Goes on with the search that left found not complete, over the records whose texts were still being folded then,
// without waiting: the hits are those findIn() would give now, and found is left as findIn() would leave it (its
// candidates complete once every text was read). The records must not have changed since.
QList<Hit> resume(ModelContext& context, Narrowing& found, HitRows* rows = nullptr);

// What RecordListModel::makeKeysAhead makes the search's own keys from (GlobalSearchKinds), besides those of the
// lists the search shares.
std::vector<RecordListModel::Setup> keySetups();

// The line above the results: how to use the search while the query is blank, "Aucun résultat." when nothing
// matched, otherwise none; none either while no hit was found yet but not every record was searched (complete false).
QString hint(const QString& query, qsizetype hitCount, bool complete = true);

// The highlighted row after moving by step (+1 down, -1 up) through count rows, wrapping at both ends; unchanged
// when there is no row.
int moveSelection(int selected, int step, qsizetype count);

} // namespace GlobalSearch

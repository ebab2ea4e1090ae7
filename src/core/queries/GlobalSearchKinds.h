#pragma once

#include "RecordListModel.h"
#include "model/Record.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>

namespace GlobalSearch {
struct Hit;
}

// What the global search knows of each kind of record it searches, one entry per kind: its record type and where its
// folded texts are kept, its searched text, its rank rule and its row. The search walks the kinds in the table's
// order, which is also the order of hits of equal rank and title. The steps themselves are written once, in
// GlobalSearch; a kind is added by an entry here, its searched text (GlobalSearchFields) and its row
// (GlobalSearchRows).
namespace GlobalSearchKinds {

// A kind's place in the table.
using Kind = size_t;

// The fields whose start, matched by the query's first word, ranks a record at its kind's leading rank; read in place,
// as copies would cost each record a count up and down of each text's references. Unused places are null.
using LeadingFields = std::array<const QString*, 3>;

struct Entry {
    RecordType type;
    // The letter that begins its hits' ids, before the record's uuid.
    char16_t idLetter;
    // The text a match reads, before folding, and the same appended to a text (none for a list's keys).
    QString (*text)(const Record& record);
    void (*appendText)(const Record& record, QString& into);
    // For a changed record of another type, calls back each record of the kind whose text reads it; none when none.
    void (*readers)(Record& changed, const std::function<void(Record&)>& reader);
    // The name its folded texts are kept under in the library; or, where a list's keys serve the search (the
    // compact form that the search reads too), that list's setup.
    const char* keysName;
    RecordListModel::Setup (*listSetup)();
    // Its rank: leadingRank when a leading field starts with the query's first word, otherRank otherwise; always
    // otherRank without leading fields. Lower ranks come first. Each leading field is also in the text, at its start or
    // after a space (the search tells from the folded text which records need their fields read).
    LeadingFields (*leading)(const Record& record);
    int leadingRank;
    int otherRank;
    // Its title, by which hits of one rank are ordered, and its row made with it (icon, title, line under it and
    // kind's label); the id, rank and record are the search's.
    QString (*title)(const Record& record);
    GlobalSearch::Hit (*row)(const Record& record, const QString& title);

    // The best rank a record of the kind may have.
    constexpr int topRank() const { return leading ? leadingRank : otherRank; }
    // What its key cache is made from, the search's own or the list's.
    RecordListModel::Setup keySetup() const;
    // Whether the search keeps its keys itself, rather than reading a list's.
    bool ownKeys() const { return listSetup == nullptr; }
};

inline constexpr size_t count = 5;

// Clients, vehicles, jobs, billing documents and expenses.
extern const std::array<Entry, count> all;

// The kind of records of that type; count for a type that the search does not read.
Kind kindOf(RecordType type);

// One value per kind, in the table's order.
template <class T> using PerKind = std::array<T, count>;

} // namespace GlobalSearchKinds

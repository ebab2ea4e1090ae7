#pragma once

#include <QList>
#include <QString>

#include <optional>

// Putting one person's edit of a text onto a newer version of that text that someone else wrote meanwhile.
namespace TextMerge {

// The stretch [from, to) of an older text that a newer one replaces with inserted.
struct Edit {
    qsizetype from = 0;
    qsizetype to = 0;
    QString inserted;

    bool operator==(const Edit&) const = default;
};

// The edit that turns older into newer. Texts alone cannot tell which characters were typed: selecting "usé" and
// typing "usagé" reads as "ag" put into "usé". The stretch the user had selected (the cursor alone: an empty
// stretch) decides when newer is older with that stretch replaced; otherwise the edit is the one stretch between
// the longest common start and end of the two texts. It never cuts a surrogate pair.
Edit edit(const QString& older, const QString& newer, std::optional<Edit> selected = std::nullopt);

// Every stretch of older that newer changes, in order and apart from each other, from a shortest edit script over
// the characters. A few characters that the two texts share only by chance between two changes (the "a" of "Jean"
// and "Paul") do not split a change in two; a removal or insertion that could sit at several places sits at the
// last one. Never cuts a surrogate pair.
QList<Edit> changes(const QString& older, const QString& newer);

// Where a place of older is in newer once the changes are made: a place inside a replaced stretch goes to the
// start of what replaces it.
qsizetype moved(qsizetype at, const QList<Edit>& changes);

// The text stored once the edit made to base is made to stored, a later version of base written by someone else.
// The edit lands where the characters around it, unchanged by the other writer, are in stored, so that the other
// writer's changes stay. Typed where the other writer inserted text, it goes after that text (it came later); typed
// just before a stretch the other writer replaced, it goes before it. An edit that touches a stretch the other
// writer changed keeps that writer's text whole, drops what the edit removed around it and puts every character
// the edit typed right after it. With no other change (stored equal to base) the result is base with the edit made;
// with an edit that gives the stored text, stored.
QString rebase(const QString& base, const Edit& mine, const QString& stored);
// The same with the edit read from the texts (edit(base, edited)).
QString rebase(const QString& base, const QString& edited, const QString& stored);

} // namespace TextMerge

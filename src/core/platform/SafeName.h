#pragma once

#include <QSet>
#include <QString>

// Names that we turn into files or ZIP entries (document numbers, buyer names, receipt names, dropped files).
namespace SafeName {

// The longest name clean() gives, in UTF-8 bytes: room is left for a " (n)" suffix under the 255 bytes that
// file systems take for one name.
inline constexpr qsizetype maxBytes = 150;

// The name with "/", "\", ":", the characters Windows forbids and control characters turned into "-", cut at a
// character boundary to maxBytes (keeping a short extension). Always one usable name: an empty name gives "-", and
// "." or ".." give dashes, also when they are what a cut leaves.
QString clean(const QString& name);

// The most a name may take, in UTF-8 bytes, as one component of a path: what every file system we meet accepts.
inline constexpr qsizetype componentBytes = 255;

// The name cut, when it is longer, to at most limit bytes in UTF-8 at a whole character, keeping its extension (a dot
// not at the start and at most 15 characters after it). Nothing else of the name changes; a name that fits is given
// back as it is. Every name that becomes a path component goes through here.
QString fit(const QString& name, qsizetype limit = componentBytes);

// The name itself when it is not taken yet, else the name with " (2)", " (3)"... before its extension. taken holds
// the names given so far, folded: names that differ only by case or by Unicode normalisation clash, since ZIP files
// are unpacked on systems that ignore case or normalise names.
QString unique(const QString& name, QSet<QString>& taken);

} // namespace SafeName

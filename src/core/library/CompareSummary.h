#pragma once

#include "library/FileStore.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class FileOwner;
class TuneFile;

// What the compare bar says of an owner's latest stock read and latest tuned file: which two files it compares,
// and the one-line summary of their byte comparison. Sizes, counts and the percentage are written in the locale
// given, the user's own on screen.
namespace CompareSummary {

// The two files compared: the stock read and the tuned file added last.
struct Pair {
    std::shared_ptr<TuneFile> original;
    std::shared_ptr<TuneFile> modified;

    // The two digests joined: a comparison is run again only when it changes.
    QString key() const;
    // The stock read's name, " ↔ ", the tuned file's name.
    QString names() const;
};

// None unless the owner holds at least one stock read and one tuned file.
std::optional<Pair> pair(const FileOwner& owner);

// The colour role of the summary's symbol and frame.
enum class Tone { muted, accent, success };

struct Summary {
    QString message;
    QString icon;
    Tone tone;
    friend bool operator==(const Summary&, const Summary&) = default;
};

// The waiting state while no result is there, else sizes differ, identical or modified.
Summary of(const std::optional<FileStore::DiffResult>& result, const QLocale& locale);

// changed / size × 100 with exactly two decimals, ties to even: 1 of 800 is "0,12" in French.
QString percentage(qint64 changed, qint64 size, const QLocale& locale);

// "Voir les 12 zones modifiées".
QString buttonText(qint64 regionCount, const QLocale& locale);

} // namespace CompareSummary

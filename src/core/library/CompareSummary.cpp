/*
 * Turns the comparison of an owner's two latest files into French text for the screen. pair()
 * picks the last stock read and the last tuned file, key() tells whether that choice has changed,
 * and of() turns the outcome of FileStore's comparison into a message, a symbol and a tone.
 * Nothing is kept between calls.
 */
#include "CompareSummary.h"

#include "model/FileOwner.h"
#include "model/TuneFile.h"
#include "platform/ByteCount.h"
#include "platform/LocaleFormat.h"

namespace CompareSummary {

namespace {

QString whole(qint64 value, const QLocale& locale)
{
    return LocaleFormat::wholeNumber(value, LocaleFormat::Grouping::locale, locale);
}

} // namespace

QString Pair::key() const
{
    return original->sha256() + modified->sha256();
}

QString Pair::names() const
{
    return original->originalName() + QStringLiteral(" ↔ ") + modified->originalName();
}

std::optional<Pair> pair(const FileOwner& owner)
{
    const auto originals = owner.files(FileKind::original);
    const auto modified = owner.files(FileKind::modified);
    // constLast() needs a list that is not empty, so both lists are tested before either is read.
    if (originals.isEmpty() || modified.isEmpty())
        return std::nullopt;
    return Pair{originals.constLast(), modified.constLast()};
}

Summary of(const std::optional<FileStore::DiffResult>& result, const QLocale& locale)
{
    if (!result)
        return {QStringLiteral("Analyse des fichiers…"), QStringLiteral("hourglass"), Tone::muted};
    // Must come before the test on changedBytes: compare() returns before counting when the sizes
    // differ, so that count says nothing here.
    if (result->sizeA != result->sizeB) {
        return {QStringLiteral("Tailles différentes : ") + ByteCount::fileSize(result->sizeA, locale)
                + QStringLiteral(" → ") + ByteCount::fileSize(result->sizeB, locale)
                + QStringLiteral(" (lecture partielle ou format différent)"),
            QStringLiteral("exclamationmark.triangle.fill"), Tone::accent};
    }
    if (result->changedBytes == 0) {
        return {QStringLiteral("Attention : les fichiers avant et après sont identiques."),
            QStringLiteral("exclamationmark.triangle.fill"), Tone::accent};
    }
    return {QStringLiteral("Même taille (") + ByteCount::fileSize(result->sizeA, locale) + QStringLiteral(") · ")
            + whole(result->changedBytes, locale) + QStringLiteral(" octets modifiés (")
            + percentage(result->changedBytes, result->sizeA, locale) + QStringLiteral(" %)"),
        QStringLiteral("checkmark.seal.fill"), Tone::success};
}

QString percentage(qint64 changed, qint64 size, const QLocale& locale)
{
    // An empty file has no share to compute and gives 0 instead of a division by zero. With 3
    // bytes of 2048 changed, the share is 0.1465, written "0,15" in French.
    const double share = size > 0 ? double(changed) / double(size) * 100.0 : 0.0;
    return LocaleFormat::decimal(share, 2, 2, LocaleFormat::Grouping::locale, locale);
}

QString buttonText(qint64 regionCount, const QLocale& locale)
{
    return QStringLiteral("Voir les ") + whole(regionCount, locale) + QStringLiteral(" zones modifiées");
}

} // namespace CompareSummary

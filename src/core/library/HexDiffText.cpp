/*
 * Writes the result of a byte comparison as French text and turns a typed hexadecimal address into
 * a place in the list of regions. A jump text goes through address, then firstListed looks for the
 * region it falls in or before, and listed cuts the list there. The bytes of a region become one
 * piece per byte, which rowText joins again into a single line. The functions keep no state and
 * work from their arguments alone.
 */
#include "HexDiffText.h"

#include "platform/ByteCount.h"
#include "platform/LocaleFormat.h"
#include "platform/Text.h"

#include <limits>

namespace HexDiffText {

namespace {

QString whole(qint64 value, const QLocale& locale)
{
    return LocaleFormat::wholeNumber(value, LocaleFormat::Grouping::locale, locale);
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

} // namespace

std::optional<qint64> address(const QString& jumpTo)
{
    // Only spaces and tabs are trimmed: a line break stays and makes the text unreadable.
    qsizetype begin = 0;
    qsizetype end = jumpTo.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(jumpTo.at(begin)))
        ++begin;
    while (end > begin && blank(jumpTo.at(end - 1)))
        --end;
    QString text = jumpTo.mid(begin, end - begin).toLower();
    // The text is in lower case by now, so "0X1F" loses its prefix too, and as the prefix goes
    // before the sign is read, "-0x1f" becomes "-1f".
    text.remove(QStringLiteral("0x"));
    if (text.isEmpty())
        return std::nullopt;

    qsizetype at = 0;
    const bool negative = text.at(0) == u'-';
    if (negative || text.at(0) == u'+')
        ++at;
    if (at == text.size())
        return std::nullopt;
    // A negative address may reach one further than a positive one: -0x8000000000000000.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = hexDigit(text.at(at));
        // The room left is tested before multiplying, so magnitude never passes limit. With the
        // positive limit and the digit f, magnitude may be at most 0x7FFFFFFFFFFFFFF, which gives
        // exactly 0x7FFFFFFFFFFFFFFF.
        if (digit < 0 || magnitude > (limit - quint64(digit)) / 16)
            return std::nullopt;
        magnitude = magnitude * 16 + quint64(digit);
    }
    // The magnitude of the lowest value does not fit in a qint64, so it is returned directly
    // instead of being negated.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

qsizetype firstListed(const QList<FileStore::DiffRegion>& regions, const QString& jumpTo)
{
    const std::optional<qint64> at = address(jumpTo);
    if (!at)
        return 0;
    for (qsizetype i = 0; i < regions.size(); ++i) {
        // The sum is the first position after the region. A region at 0x100 of length 4 is found
        // for 0x103, while 0x104 goes on to the next one. This relies on regions being in
        // increasing offset.
        if (regions[i].offset + regions[i].length > *at)
            return i;
    }
    return regions.size();
}

QList<FileStore::DiffRegion> listed(const QList<FileStore::DiffRegion>& regions, const QString& jumpTo)
{
    return regions.mid(firstListed(regions, jumpTo));
}

QList<Piece> pieces(const QByteArray& bytes, const QByteArray& other)
{
    static const char digits[] = "0123456789ABCDEF";
    QList<Piece> made;
    made.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        QString text(3, Qt::Uninitialized);
        text[0] = QLatin1Char(digits[byte >> 4]);
        text[1] = QLatin1Char(digits[byte & 0xF]);
        text[2] = i % bytesPerLine == bytesPerLine - 1 ? u'\n' : u' ';
        // A position past the end of other counts as not differing.
        made.append({text, i < other.size() && other[i] != bytes[i]});
    }
    return made;
}

int lineCount(qsizetype byteCount)
{
    // Rounds up: 17 bytes give (17 + 15) / 16 = 2 lines, 16 give 1 and none give 0.
    return int((byteCount + bytesPerLine - 1) / bytesPerLine);
}

QString offsetText(qint64 offset)
{
    // Only the digits are put in upper case, so the prefix keeps its small x.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(quint64(offset), 8, 16, QLatin1Char('0')).toUpper();
}

QString lengthText(const FileStore::DiffRegion& region)
{
    return QString::number(region.length) + QStringLiteral(" o · ") + QString::number(region.changedBytes)
        + QStringLiteral(" modifiés");
}

QString moreText(const FileStore::DiffRegion& region)
{
    // The samples hold at most sampleBytes, so a region of 100 bytes has 100 - 64 = 36 left to
    // mention.
    if (region.length <= FileStore::sampleBytes)
        return QString();
    return QStringLiteral("… ") + QString::number(region.length - FileStore::sampleBytes)
        + QStringLiteral(" octets de plus");
}

QString summary(const FileStore::DiffResult& result, const QLocale& locale)
{
    return whole(result.regionCount, locale) + QStringLiteral(" zones · ") + whole(result.changedBytes, locale)
        + QStringLiteral(" octets modifiés sur ") + ByteCount::fileSize(result.sizeA, locale);
}

QString limitNote(const FileStore::DiffResult& result, const QLocale& locale)
{
    // regions stops at a maximum while regionCount goes on counting, so the two differ only when
    // some regions were not kept.
    if (result.regions.size() >= result.regionCount)
        return QString();
    return QStringLiteral("Affichage limité aux ") + whole(result.regions.size(), locale)
        + QStringLiteral(" premières zones");
}

QString rowText(const FileStore::DiffRegion& region)
{
    const auto bytes = [](const QByteArray& these, const QByteArray& other) {
        QString text;
        for (const Piece& piece : pieces(these, other))
            text += piece.text;
        // Turns the line break after each sixteenth byte into a space and drops the separator
        // after the last byte.
        return text.simplified();
    };
    return Text::joinPresent(
        {offsetText(region.offset) + u' ' + lengthText(region), beforeLabel + u' ' + bytes(region.before, region.after),
            afterLabel + u' ' + bytes(region.after, region.before), moreText(region)},
        QStringLiteral(", "));
}

} // namespace HexDiffText

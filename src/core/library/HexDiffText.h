#pragma once

#include "library/FileStore.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The texts of the byte comparison window: the address typed to jump to, the hexadecimal lines of a zone with the
// bytes that differ marked, and the counts of the header and of each zone. Counts of the header follow the locale
// given, the user's own on screen; a zone's own numbers are plain digits.
namespace HexDiffText {

// The address of the jump field: spaces and tabs around it ignored, every "0x" removed (either case), then an
// optional sign and hexadecimal digits within 64 bits. Nothing for an empty or unreadable text.
std::optional<qint64> address(const QString& jumpTo);

// The index of the first zone listed for the jump field: the zone holding the address, or the first one after it
// (regions.size() past the last zone). Every zone when the field holds no address, also for a negative one.
qsizetype firstListed(const QList<FileStore::DiffRegion>& regions, const QString& jumpTo);

// The zones listed for the jump field, in order.
QList<FileStore::DiffRegion> listed(const QList<FileStore::DiffRegion>& regions, const QString& jumpTo);

// One byte as written in a line: two upper-case digits and a space, or a line break after every sixteenth byte.
struct Piece {
    QString text;
    bool differs; // the other file has another byte at this position
    friend bool operator==(const Piece&, const Piece&) = default;
};
QList<Piece> pieces(const QByteArray& bytes, const QByteArray& other);

// Bytes in one hexadecimal line.
inline constexpr int bytesPerLine = 16;
// The lines the bytes take.
int lineCount(qsizetype byteCount);

// "0x000001A0": eight digits at least, more past 4 GiB.
QString offsetText(qint64 offset);
// "100 o · 37 modifiés".
QString lengthText(const FileStore::DiffRegion& region);
// "… 36 octets de plus" for a zone longer than its samples; empty otherwise.
QString moreText(const FileStore::DiffRegion& region);
// The labels of the two lines of bytes of a zone.
inline const QString beforeLabel = QStringLiteral("AVANT");
inline const QString afterLabel = QStringLiteral("APRÈS");
// A zone as assistive technology reads it: the address with the length, each line of bytes after its label, and what
// more there is.
QString rowText(const FileStore::DiffRegion& region);

// "9 712 zones · 84 213 octets modifiés sur 8,4 Mo".
QString summary(const FileStore::DiffResult& result, const QLocale& locale);
// "Affichage limité aux 5 000 premières zones" when zones were found beyond those kept; empty otherwise.
QString limitNote(const FileStore::DiffResult& result, const QLocale& locale);

} // namespace HexDiffText

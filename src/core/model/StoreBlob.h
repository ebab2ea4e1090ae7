#pragma once

#include "DocumentLine.h"
#include "PartyInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class TextPool;

// The structured values that a record keeps whole (its lines, a party, the local counters), as the store writes
// them in one binary column: little-endian fixed-size numbers, texts as UTF-8 after their length, and nothing
// else, so that every value comes back exactly (a NaN quantity included) and reads fast. A value that does not
// decode completely gives nothing.
namespace StoreBlob {

QByteArray fromLines(const QList<DocumentLine>& lines);
std::optional<QList<DocumentLine>> toLines(QByteArrayView bytes, TextPool& pool);

QByteArray fromParty(const PartyInfo& party);
std::optional<PartyInfo> toParty(QByteArrayView bytes, TextPool& pool);

QByteArray fromCounters(const QMap<QString, qint64>& counters);
std::optional<QMap<QString, qint64>> toCounters(QByteArrayView bytes, TextPool& pool);

} // namespace StoreBlob

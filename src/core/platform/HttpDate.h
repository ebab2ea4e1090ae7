#pragma once

#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// The dates of HTTP header fields: the three forms a recipient must read, always in GMT. Qt's RFC 2822 reader takes
// none of them whole (it refuses the zone "GMT" and the two-digit years of the obsolete form).
namespace HttpDate {

// "Wed, 17 Dec 2025 12:34:56 GMT", "Wednesday, 17-Dec-25 12:34:56 GMT" or "Wed Dec 17 12:34:56 2025", as UTC; nothing
// for any other text. A two-digit year is the latest year with those digits that is not more than 50 years after now.
std::optional<QDateTime> read(QByteArrayView text, const QDateTime& now);

} // namespace HttpDate

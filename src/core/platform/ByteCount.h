#pragma once

#include <QString>

// Sizes of files as people read them: decimal units (1 ko = 1000 octets) in Belgian French, the way the desktop's
// file browsers show them.
namespace ByteCount {

// "0 octet", "1 octet", "532 octets", "12 ko", "1,2 Mo", "3,45 Go": whole kilo-octets, one decimal for
// mega-octets, two from giga-octets up; a negative size counts as none.
QString fileSize(qint64 bytes);

} // namespace ByteCount

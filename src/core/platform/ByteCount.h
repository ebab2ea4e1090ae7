#pragma once

#include <QLocale>
#include <QString>

// Sizes of files as people read them: decimal units (1 ko = 1000 octets) with French unit names, the way the
// desktop's file browsers show them. The number is written as the given locale writes it, "fr_BE" unless told.
namespace ByteCount {

// "0 octet", "1 octet", "532 octets", "12 ko", "1,2 Mo", "3,45 Go": whole kilo-octets, one decimal for
// mega-octets, two from giga-octets up; a negative size counts as none.
QString fileSize(qint64 bytes, const QLocale& locale = QLocale(QLocale::French, QLocale::Belgium));

} // namespace ByteCount

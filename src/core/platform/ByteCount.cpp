/*
 * Turns a byte count into a French label, dividing by 1000 until the rounded value fits its unit.
 */
#include "ByteCount.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace ByteCount {

QString fileSize(qint64 bytes, const QLocale& locale)
{
    if (bytes < 1000) {
        const qint64 count = qMax<qint64>(bytes, 0);
        return locale.toString(count) + QChar(0x00A0)
            + (count < 2 ? QStringLiteral("octet") : QStringLiteral("octets"));
    }
    struct Unit {
        const char16_t* name;
        int decimals;
    };
    constexpr std::array units{Unit{u"ko", 0}, Unit{u"Mo", 1}, Unit{u"Go", 2}, Unit{u"To", 2}, Unit{u"Po", 2}};
    double value = double(bytes) / 1000.0;
    std::size_t index = 0;
    // A value that would round up to 1000 of its unit reads better as 1 of the next one.
    while (index + 1 < units.size()) {
        // For example, 999,600 bytes are 999.6 ko, which rounds to 1000 without decimals, so they
        // become 0.9996 Mo and read "1,0 Mo".
        const double scale = std::pow(10.0, units[index].decimals);
        if (std::round(value * scale) / scale < 1000.0)
            break;
        value /= 1000.0;
        ++index;
    }
    QString number = locale.toString(value, 'f', units[index].decimals);
    // A locale may group digits with a narrow no-break space; the ordinary one matches the space
    // before the unit.
    number.replace(QChar(0x202F), QChar(0x00A0));
    return number + QChar(0x00A0) + QString::fromUtf16(units[index].name);
}

} // namespace ByteCount

#include "Format.h"

#include "platform/LocaleFormat.h"

#include <array>
#include <charconv>

namespace Format {

QString euro(double amount)
{
    // The shortest decimal text that reads back as the amount is what gets rounded, so 0.125 gives 0,12 and
    // 0.135 gives 0,14, as a person reading the amount expects.
    std::array<char, 400> buffer{};
    const auto [end, error]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), amount, std::chars_format::fixed);
    if (error != std::errc())
        return QString();
    return LocaleFormat::euroFromDecimalText(QString::fromLatin1(buffer.data(), end - buffer.data()));
}

QString date(const QDateTime& date, bool time)
{
    if (!date.isValid())
        return QString();
    return LocaleFormat::mediumDate(date.toMSecsSinceEpoch(), time);
}

} // namespace Format

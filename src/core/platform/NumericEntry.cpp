#include "NumericEntry.h"

#include "platform/LocaleFormat.h"
#include "platform/Money.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace NumericEntry {

namespace {

// A user-perceived character is numeric when its first code point has a numeric type in Unicode: ASCII digits, but
// also the digits of other scripts, superscripts, vulgar fractions, numeral ideographs.
bool isNumeric(QStringView character)
{
    if (character.isEmpty())
        return false;
    char32_t first = character.at(0).unicode();
    if (character.size() > 1 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(character.at(0), character.at(1));
    return u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

template <typename Keep> QStringList keptCharacters(const QString& text, Keep keep)
{
    QStringList kept;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QStringView character = QStringView(text).sliced(start, end - start);
        if (keep(character))
            kept.append(character.toString());
        start = end;
    }
    return kept;
}

bool isAsciiDigit(const QString& character)
{
    return character.size() == 1 && character.at(0) >= u'0' && character.at(0) <= u'9';
}

bool isMinus(QStringView character)
{
    return character == u"-" || character == u"\u2212";
}

// The whole and the fraction digits of an amount's digits and separators, the last separator being the decimal
// mark and the others the other separator between groups of three digits. None when the text does not read so.
std::optional<std::pair<QString, QString>> amountParts(const QString& kept)
{
    const qsizetype last = std::max(kept.lastIndexOf(u','), kept.lastIndexOf(u'.'));
    if (last < 0)
        return std::pair{kept, QString()};
    const QChar mark = kept.at(last);
    const QStringList groups = kept.left(last).split(mark == u',' ? u'.' : u',');
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const QString& group = groups.at(index);
        const bool fits = index == 0 ? group.size() <= 3 || groups.size() == 1 : group.size() == 3;
        if (group.contains(mark) || !fits || (groups.size() > 1 && group.isEmpty()))
            return std::nullopt;
    }
    std::pair parts{groups.join(QString()), kept.mid(last + 1)};
    if (parts.first.isEmpty() && parts.second.isEmpty())
        return std::nullopt;
    return parts;
}

// The whole and the fraction ASCII digits of a typed number; kind tells whether they read.
struct TypedDigits {
    Reading kind = Reading::empty;
    std::string whole;
    std::string fraction;
};

// Keeps the numeric characters, the separators and the minus signs, and reads them as readAmount tells.
TypedDigits typedDigits(const QString& text)
{
    bool negative = false;
    bool foreign = false;
    QString kept;
    const auto keep = [](QStringView c) { return c == u"," || c == u"." || isMinus(c) || isNumeric(c); };
    for (const QString& character : keptCharacters(text, keep)) {
        if (isMinus(character))
            negative = true;
        else if (character == u"," || character == u"." || isAsciiDigit(character))
            kept += character;
        else
            foreign = true;
    }
    if (kept.isEmpty() && !foreign)
        return {negative ? Reading::negative : Reading::empty, {}, {}};
    const std::optional<std::pair<QString, QString>> parts = foreign ? std::nullopt : amountParts(kept);
    if (!parts)
        return {Reading::unreadable, {}, {}};
    if (negative)
        return {Reading::negative, {}, {}};
    return {Reading::number, parts->first.toStdString(), parts->second.toStdString()};
}

// The cents of ASCII decimal digits, rounded to the cent from the third decimal, halves away from zero. None when
// they pass 64 bits.
std::optional<qint64> centsOfDigits(std::string_view whole, std::string_view fraction)
{
    qint64 cents = 0;
    const auto append = [&cents](int digit) {
        return !__builtin_mul_overflow(cents, 10, &cents) && !__builtin_add_overflow(cents, digit, &cents);
    };
    for (const char digit : whole) {
        if (!append(digit - '0'))
            return std::nullopt;
    }
    for (size_t place = 0; place < 2; ++place) {
        if (!append(place < fraction.size() ? fraction[place] - '0' : 0))
            return std::nullopt;
    }
    if (fraction.size() > 2 && fraction[2] >= '5' && __builtin_add_overflow(cents, 1, &cents))
        return std::nullopt;
    return cents;
}

} // namespace

AmountReading readAmount(const QString& text, qint64 limitCents)
{
    const TypedDigits digits = typedDigits(text);
    if (digits.kind != Reading::number)
        return {digits.kind, 0};
    const std::optional<qint64> cents = centsOfDigits(digits.whole, digits.fraction);
    if (!cents || *cents > limitCents)
        return {Reading::beyondLimit, 0};
    return {Reading::number, *cents};
}

DecimalReading readDecimal(const QString& text, double limit)
{
    const TypedDigits digits = typedDigits(text);
    if (digits.kind != Reading::number)
        return {digits.kind, 0};
    const std::string plain = digits.whole + '.' + digits.fraction;
    double number = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    // Out of a double's range: too large, or so small that it reads as nothing at all.
    if (error == std::errc::result_out_of_range) {
        if (digits.whole.find_first_not_of('0') != std::string::npos)
            return {Reading::beyondLimit, 0};
        return {Reading::number, 0};
    }
    if (error != std::errc() || end != plain.data() + plain.size())
        return {Reading::unreadable, 0};
    if (number > limit)
        return {Reading::beyondLimit, 0};
    return {Reading::number, number};
}

std::optional<qint64> centsOf(double euros)
{
    if (!std::isfinite(euros))
        return std::nullopt;
    // The shortest fixed text that reads back as the same double: 1.005 is "1.005", not its binary 1.00499….
    std::array<char, 400> buffer{};
    const auto [end, error]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(euros), std::chars_format::fixed);
    if (error != std::errc())
        return std::nullopt;
    const std::string_view text(buffer.data(), size_t(end - buffer.data()));
    const size_t point = text.find('.');
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const std::optional<qint64> cents = centsOfDigits(text.substr(0, point), fraction);
    if (!cents)
        return std::nullopt;
    return euros < 0 ? -*cents : *cents;
}

std::optional<qint64> readWholeNumber(const QString& text)
{
    const QStringList kept = keptCharacters(text, isNumeric);
    if (kept.isEmpty())
        return std::nullopt;
    qint64 number = 0;
    for (const QString& character : kept.mid(0, 9)) {
        if (!isAsciiDigit(character))
            return std::nullopt;
        number = number * 10 + (character.at(0).unicode() - u'0');
    }
    return number;
}

QString decimalText(double value)
{
    return LocaleFormat::decimal(value, 0, 2, LocaleFormat::Grouping::none);
}

QString amountText(double value)
{
    if (const std::optional<qint64> cents = centsOf(value))
        return Money::amount(*cents);
    return LocaleFormat::decimal(value, 2, 2, LocaleFormat::Grouping::locale);
}

QString wholeNumberText(qint64 value, bool grouping)
{
    if (!grouping)
        return QString::number(value);
    return LocaleFormat::wholeNumber(value, LocaleFormat::Grouping::locale);
}

} // namespace NumericEntry

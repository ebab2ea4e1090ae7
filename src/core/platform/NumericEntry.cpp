#include "NumericEntry.h"

#include "platform/LocaleFormat.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>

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

} // namespace

DecimalReading readDecimal(const QString& text)
{
    const QStringList kept = keptCharacters(text, [](QStringView c) { return c == u"," || c == u"." || isNumeric(c); });
    if (kept.isEmpty())
        return {DecimalReading::Kind::empty, 0};

    QByteArray ascii;
    int points = 0;
    bool digits = false;
    for (const QString& character : kept) {
        if (character == u"," || character == u".") {
            ++points;
            ascii.append('.');
        } else if (isAsciiDigit(character)) {
            digits = true;
            ascii.append(character.at(0).toLatin1());
        } else {
            return {DecimalReading::Kind::unreadable, 0};
        }
    }
    if (points > 1 || !digits)
        return {DecimalReading::Kind::unreadable, 0};

    double number = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), number);
    if (error != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(number))
        return {DecimalReading::Kind::unreadable, 0};
    return {DecimalReading::Kind::number, number};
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
    return LocaleFormat::decimal(value, 2, 2, LocaleFormat::Grouping::locale);
}

QString wholeNumberText(qint64 value, bool grouping)
{
    if (!grouping)
        return QString::number(value);
    return LocaleFormat::wholeNumber(value, LocaleFormat::Grouping::locale);
}

} // namespace NumericEntry

/*
 * Reads colour texts into a number whose low 24 bits are red, green and blue, and writes colours
 * back as text. The functions that take a text share one reader but not one fallback: an
 * unreadable text gives the accent in color() and 0 in luminance(), so that inkOn() answers white
 * for it.
 */
#include "HexColor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace HexColor {

namespace {

std::optional<quint64> readNumber(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u'#')
        ++start;
    while (end > start && text.at(end - 1) == u'#')
        --end;
    QStringView digits = QStringView(text).sliced(start, end - start);

    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return std::nullopt;

    quint64 number = 0;
    for (const QChar c : digits) {
        int value = -1;
        if (c >= u'0' && c <= u'9')
            value = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            value = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            value = c.unicode() - u'A' + 10;
        // Past 2^60 − 1 the shift would push bits out of the number: sixteen significant digits
        // fit, a seventeenth fails, and leading zeros cost nothing.
        if (value < 0 || number > (~quint64(0) >> 4))
            return std::nullopt;
        number = (number << 4) | quint64(value);
    }
    if (negative && number != 0)
        return std::nullopt;
    return number;
}

double linear(int channel)
{
    const double c = channel / 255.0;
    // Undoes the sRGB curve, because the luminance weights apply to linear light. Channels up to
    // 10 (10 / 255 = 0.0392) take the straight part, 11 and above the power.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int component(double c)
{
    // Written as a negation so that NaN gives 0 too, as every comparison with it is false.
    if (!(c > 0))
        return 0;
    return int(std::round(std::min(c, 1.0) * 255.0));
}

} // namespace

QString hexString(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("#%1").arg(productAccent, 6, 16, QLatin1Char('0')).toUpper();
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor color(const QString& text)
{
    const quint64 number = readNumber(text).value_or(productAccent);
    return QColor(int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
}

double luminance(const QString& text)
{
    const std::optional<quint64> number = readNumber(text);
    if (!number)
        return 0;
    return 0.2126 * linear(int((*number >> 16) & 0xFF)) + 0.7152 * linear(int((*number >> 8) & 0xFF))
        + 0.0722 * linear(int(*number & 0xFF));
}

QColor inkOn(const QString& text)
{
    const double l = luminance(text);
    // For "#808080" the luminance is about 0.216: black's contrast is 5.3, white's 3.95, and 1.7
    // times that is 6.7, so the ink stays white.
    const bool black = (l + 0.05) / 0.05 > 1.7 * 1.05 / (l + 0.05);
    return black ? Qt::black : Qt::white;
}

} // namespace HexColor

#include "Money.h"

#include "platform/LocaleFormat.h"

namespace {

// Built from the integer so that no amount ever passes through a binary fraction: −123456 → "-1234.56".
QString plainDecimal(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    QString text = QString::number(magnitude / 100) + u'.' + QString::number(magnitude % 100).rightJustified(2, u'0');
    if (negative)
        text.prepend(u'-');
    return text;
}

} // namespace

namespace Money {

QString format(qint64 cents)
{
    return LocaleFormat::euroFromDecimalText(plainDecimal(cents));
}

QString amount(qint64 cents)
{
    return LocaleFormat::decimalFromText(plainDecimal(cents), 2);
}

QString rate(double percent)
{
    return LocaleFormat::decimal(percent, 0, 1) + QStringLiteral(" %");
}

} // namespace Money

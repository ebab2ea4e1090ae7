/*
 * Fits a plain number to the optional one that DecimalField works with: reading always yields a
 * value, and a blank is written as 0. Text is read and written through NumericEntry, and take
 * returns the number together with its refusal note.
 */
#include "QuantityField.h"

#include "platform/LocaleFormat.h"

#include <QLineEdit>

using Kind = NumericEntry::Reading;

QuantityField::QuantityField(const QString& title, Binding<double> value, QWidget* parent)
    : DecimalField(title,
        {[get = value.get] { return std::optional<double>(get()); },
            [set = value.set](const std::optional<double>& quantity) { set(quantity.value_or(0)); }},
        parent)
{
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString QuantityField::format(double value)
{
    return NumericEntry::decimalText(value);
}

QString QuantityField::refusal(Kind kind, const QString& subject, double limit)
{
    // The ending agrees with a feminine subject: "Remise" gives "Remise refusée". The last text is
    // the example of a valid entry.
    return DecimalField::refusal(kind,
        {subject + QStringLiteral(" refusée"), QStringLiteral("nombre négatif"), QStringLiteral("2,5")},
        LocaleFormat::decimal(limit, 0, 2, LocaleFormat::Grouping::locale));
}

QuantityField::Taken QuantityField::take(const QString& text) const
{
    const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text, m_limit);
    return {reading.number, refusal(reading.kind, m_subject, m_limit)};
}

/*
 * Reads typed text into whole cents within a limit and hands it to the base class as euros, or
 * with the words of a refusal. euros() lets such a field edit a value kept in cents.
 */
#include "EuroField.h"

#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "platform/Money.h"

#include <QHBoxLayout>

using Kind = NumericEntry::Reading;

EuroField::EuroField(const QString& title, Binding<std::optional<double>> value, QWidget* parent)
    : DecimalField(title, std::move(value), parent)
{
    lineRow()->addWidget(KitLabel::make(QStringLiteral("€"), font(), Theme::textMuted(), this));
}

QString EuroField::format(std::optional<double> value)
{
    return value ? NumericEntry::amountText(*value) : QString();
}

QString EuroField::refusal(Kind kind, qint64 limitCents)
{
    return DecimalField::refusal(kind,
        {QStringLiteral("Montant refusé"), QStringLiteral("montant négatif"), QStringLiteral("1 234,50")},
        Money::format(limitCents));
}

EuroField::Taken EuroField::take(const QString& text) const
{
    const NumericEntry::AmountReading reading = NumericEntry::readAmount(text, m_limitCents);
    // A blank text is no refusal: it gives neither a value nor a reason.
    if (reading.kind == Kind::empty)
        return {};
    // 123450 cents give 1234.5. The refusal is empty for a text that reads, so it tells whether
    // the value counts.
    return {double(reading.cents) / 100, refusal(reading.kind, m_limitCents)};
}

// Reading never gives a blank: a cleared amount is stored as 0 and comes back as 0.0.
Binding<std::optional<double>> euros(Binding<qint64> cents)
{
    return {
        [get = cents.get] { return std::optional<double>(double(get()) / 100); },
        [set = cents.set](const std::optional<double>& amount) {
            if (!amount) {
                set(0);
                return;
            }
            if (const std::optional<qint64> rounded = NumericEntry::centsOf(*amount))
                set(*rounded);
        },
    };
}

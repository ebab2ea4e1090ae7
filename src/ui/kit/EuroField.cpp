#include "EuroField.h"

#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "platform/NumericEntry.h"
#include "platform/Rounding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

EuroField::EuroField(const QString& title, Binding<std::optional<double>> value, QWidget* parent)
    : NumericField(title, parent), m_value(std::move(value))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(lineEdit(), 1);
    layout->addWidget(KitLabel::make(QStringLiteral("€"), font(), Theme::textMuted(), this));
}

QString EuroField::format(std::optional<double> value)
{
    return value ? NumericEntry::amountText(*value) : QString();
}

QString EuroField::formattedValue() const
{
    return format(m_value.get());
}

QString EuroField::reformatted(const QString& text) const
{
    const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text);
    switch (reading.kind) {
    case NumericEntry::DecimalReading::Kind::empty:
        return format(std::nullopt);
    case NumericEntry::DecimalReading::Kind::number:
        return format(reading.number);
    case NumericEntry::DecimalReading::Kind::unreadable:
        break;
    }
    return QString();
}

void EuroField::read(const QString& text)
{
    const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text);
    const std::optional<double> current = m_value.get();
    if (reading.kind == NumericEntry::DecimalReading::Kind::empty) {
        if (current)
            m_value.set(std::nullopt);
    } else if (reading.kind == NumericEntry::DecimalReading::Kind::number) {
        if (!current || *current != reading.number)
            m_value.set(reading.number);
    }
}

Binding<std::optional<double>> euros(Binding<qint64> cents)
{
    return {
        [get = cents.get] { return std::optional<double>(double(get()) / 100); },
        [set = cents.set](const std::optional<double>& amount) {
            if (!amount) {
                set(0);
                return;
            }
            constexpr double limit = 9223372036854775808.0; // 2^63
            const double scaled = std::round(*amount * 100);
            if (std::isfinite(scaled) && scaled < limit && scaled >= -limit)
                set(Rounding::halfAwayFromZero(*amount * 100));
        },
    };
}

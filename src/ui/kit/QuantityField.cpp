#include "QuantityField.h"

#include "platform/NumericEntry.h"

#include <QLineEdit>
#include <QVBoxLayout>

QuantityField::QuantityField(const QString& title, Binding<double> value, QWidget* parent)
    : NumericField(title, parent), m_value(std::move(value))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lineEdit());
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString QuantityField::format(double value)
{
    return NumericEntry::decimalText(value);
}

QString QuantityField::formattedValue() const
{
    return format(m_value.get());
}

QString QuantityField::reformatted(const QString& text) const
{
    const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text);
    if (reading.kind == NumericEntry::DecimalReading::Kind::unreadable)
        return QString();
    return format(reading.number);
}

void QuantityField::read(const QString& text)
{
    const NumericEntry::DecimalReading reading = NumericEntry::readDecimal(text);
    if (reading.kind == NumericEntry::DecimalReading::Kind::unreadable)
        return;
    // An empty text reads as 0; a current value that is not a number always differs.
    const double number = reading.number;
    if (!(m_value.get() == number))
        m_value.set(number);
}

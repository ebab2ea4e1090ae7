/*
 * Joins a numeric text field to a bound whole number that may be absent. Text and number are
 * converted in both directions by NumericEntry.
 */
#include "IntField.h"

#include "platform/NumericEntry.h"

#include <QLineEdit>
#include <QVBoxLayout>

IntField::IntField(const QString& title, Binding<std::optional<qint64>> value, bool grouping, QWidget* parent)
    : NumericField(title, parent), m_value(std::move(value)), m_grouping(grouping)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lineEdit());
}

QString IntField::format(std::optional<qint64> value, bool grouping)
{
    return value ? NumericEntry::wholeNumberText(*value, grouping) : QString();
}

QString IntField::formattedValue() const
{
    return format(m_value.get(), m_grouping);
}

// Passes the text through a number and back without touching the bound value; text that gives no
// number comes back blank.
QString IntField::reformatted(const QString& text) const
{
    return format(NumericEntry::readWholeNumber(text), m_grouping);
}

void IntField::read(const QString& text)
{
    const std::optional<qint64> number = NumericEntry::readWholeNumber(text);
    // The binding is written only on a real change, so text that reads as the same number, or
    // stays blank, sets nothing.
    if (number != m_value.get())
        m_value.set(number);
}

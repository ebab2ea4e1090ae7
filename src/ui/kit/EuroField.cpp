#include "EuroField.h"

#include "kit/FieldNote.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "platform/Money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using Kind = NumericEntry::AmountReading::Kind;

EuroField::EuroField(const QString& title, Binding<std::optional<double>> value, QWidget* parent)
    : NumericField(title, parent), m_value(std::move(value))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(lineEdit(), 1);
    row->addWidget(KitLabel::make(QStringLiteral("€"), font(), Theme::textMuted(), this));
    column->addLayout(row);
    m_note = new FieldNote(this);
    m_note->setObjectName(QStringLiteral("refusalNote"));
    column->addWidget(m_note);
}

QString EuroField::format(std::optional<double> value)
{
    return value ? NumericEntry::amountText(*value) : QString();
}

QString EuroField::refusal(Kind kind, qint64 limitCents)
{
    switch (kind) {
    case Kind::negative:
        return QStringLiteral("Montant refusé : pas de montant négatif ici.");
    case Kind::beyondLimit:
        return QStringLiteral("Montant refusé : plus de %1.").arg(Money::format(limitCents));
    case Kind::unreadable:
        return QStringLiteral("Montant refusé : illisible (ex. 1 234,50).");
    case Kind::empty:
    case Kind::cents:
        break;
    }
    return QString();
}

QString EuroField::formattedValue() const
{
    return format(m_value.get());
}

QString EuroField::reformatted(const QString& text) const
{
    const NumericEntry::AmountReading reading = NumericEntry::readAmount(text, m_limitCents);
    if (reading.kind == Kind::empty)
        return format(std::nullopt);
    if (reading.kind == Kind::cents)
        return format(double(reading.cents) / 100);
    return QString();
}

void EuroField::read(const QString& text)
{
    const NumericEntry::AmountReading reading = NumericEntry::readAmount(text, m_limitCents);
    if (reading.kind == Kind::empty || reading.kind == Kind::cents) {
        if (!isRewriting())
            tell(QString());
        store(reading.kind == Kind::empty ? std::nullopt : std::optional<double>(double(reading.cents) / 100));
        return;
    }
    if (isRewriting())
        return;
    // What the earlier keystrokes of this text stored goes too: "1000000,01" never leaves 1 000 000,00 behind.
    store(m_before);
    m_refusedOver = m_before;
    tell(refusal(reading.kind, m_limitCents));
}

void EuroField::startsFromValue()
{
    m_before = m_value.get();
    if (m_before != m_refusedOver)
        tell(QString());
}

void EuroField::store(std::optional<double> amount)
{
    if (m_value.get() != amount)
        m_value.set(amount);
}

void EuroField::tell(const QString& why)
{
    if (why == lineEdit()->accessibleDescription())
        return;
    m_note->tell(why);
    lineEdit()->setAccessibleDescription(why);
    emit noteChanged();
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
            if (const std::optional<qint64> rounded = NumericEntry::centsOf(*amount))
                set(*rounded);
        },
    };
}

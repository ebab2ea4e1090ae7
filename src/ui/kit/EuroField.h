#pragma once

#include "kit/Binding.h"
#include "kit/DecimalField.h"
#include "platform/NumericEntry.h"

#include <QtGlobal>

#include <optional>

// An amount in euros that may be left blank, followed by a muted "€". Typing "12,50", "12.50" or "12,5" gives 12.5,
// "1.234,50" or "1,234.50" gives 1234.5; the field shows "12,50" once it loses the focus, and "1 234,50" for a
// thousand and more. A negative amount, more than its limit or no amount at all is refused as a DecimalField
// refuses.
class EuroField : public DecimalField {
    Q_OBJECT

public:
    EuroField(const QString& title, Binding<std::optional<double>> value, QWidget* parent = nullptr);

    // The largest amount the field takes, in cents.
    void setLimitCents(qint64 cents) { m_limitCents = cents; }

    // Blank for no amount; otherwise its cents with two decimals, a decimal comma, thousands grouped as the locale
    // groups them.
    static QString format(std::optional<double> value);
    // What the note says of a refused text; empty for a text that reads.
    static QString refusal(NumericEntry::Reading kind, qint64 limitCents);

protected:
    Taken take(const QString& text) const override;
    QString shown(std::optional<double> value) const override { return format(value); }

private:
    qint64 m_limitCents = NumericEntry::amountLimitCents;
};

// An amount held in integer cents, edited as euros: a blank amount stores 0 cents, an amount is rounded to the
// cent, halves away from zero. An amount whose cents do not fit in 64 bits is not stored.
Binding<std::optional<double>> euros(Binding<qint64> cents);

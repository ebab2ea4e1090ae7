#pragma once

#include "kit/Binding.h"
#include "kit/DecimalField.h"
#include "platform/NumericEntry.h"

// A quantity that is never blank (an empty text reads as 0), aligned to the trailing edge. Typing "1,5" or "1.5"
// gives 1.5, "1.234,5" gives 1234.5, "0,333" gives 0.333 until the field shows "0,33" once it loses the focus. A
// negative number, more than its limit or no number at all is refused as a DecimalField refuses; the note names the
// value by the field's subject.
class QuantityField : public DecimalField {
    Q_OBJECT

public:
    QuantityField(const QString& title, Binding<double> value, QWidget* parent = nullptr);

    // The largest value the field takes.
    void setLimit(double limit) { m_limit = limit; }
    // The word the note names the value by, a feminine noun: "Quantité", "Remise".
    void setSubject(const QString& subject) { m_subject = subject; }

    // 0 to 2 decimals with a decimal comma and no grouping: 1 → "1", 1.5 → "1,5", 1/3 → "0,33".
    static QString format(double value);
    // What the note says of a refused text; empty for a text that reads.
    static QString refusal(NumericEntry::Reading kind, const QString& subject, double limit);

protected:
    Taken take(const QString& text) const override;
    QString shown(std::optional<double> value) const override { return format(value.value_or(0)); }

private:
    // As an amount field, the field takes no more than a thousand billion unless told otherwise.
    double m_limit = double(NumericEntry::amountLimitCents) / 100;
    QString m_subject = QStringLiteral("Valeur");
};

#pragma once

#include "kit/Binding.h"
#include "kit/NumericField.h"
#include "platform/NumericEntry.h"

#include <QtGlobal>

#include <optional>

class FieldNote;

// An amount in euros that may be left blank, followed by a muted "€". Typing "12,50", "12.50" or "12,5" gives 12.5,
// "1.234,50" or "1,234.50" gives 1234.5; the field shows "12,50" once it loses the focus, and "1 234,50" for a
// thousand and more. A text it cannot take (a negative amount, more than its limit, no amount at all) leaves the
// amount stored when the typing began, and the note under the field tells why until the user types an amount or the
// amount changes elsewhere; the text stays as typed until the field loses the focus.
class EuroField : public NumericField {
    Q_OBJECT

public:
    EuroField(const QString& title, Binding<std::optional<double>> value, QWidget* parent = nullptr);

    // The field will show another record's amount: what its note told of the one it showed no longer holds.
    void leaveRecord() { tell(QString()); }
    // The largest amount the field takes, in cents.
    void setLimitCents(qint64 cents) { m_limitCents = cents; }
    FieldNote* note() const { return m_note; }

    // Blank for no amount; otherwise its cents with two decimals, a decimal comma, thousands grouped as the locale
    // groups them.
    static QString format(std::optional<double> value);
    // What the note says of a refused text; empty for a text that reads.
    static QString refusal(NumericEntry::AmountReading::Kind kind, qint64 limitCents);

signals:
    // The note under the field tells something else, or nothing any more.
    void noteChanged();

protected:
    QString formattedValue() const override;
    QString reformatted(const QString& text) const override;
    void read(const QString& text) override;
    void startsFromValue() override;

private:
    void store(std::optional<double> amount);
    void tell(const QString& why);

    Binding<std::optional<double>> m_value;
    qint64 m_limitCents = NumericEntry::amountLimitCents;
    // The amount stored when the typing began, which a refused text leaves stored, and the one the note was about.
    std::optional<double> m_before;
    std::optional<double> m_refusedOver;
    FieldNote* m_note;
};

// An amount held in integer cents, edited as euros: a blank amount stores 0 cents, an amount is rounded to the
// cent, halves away from zero. An amount whose cents do not fit in 64 bits is not stored.
Binding<std::optional<double>> euros(Binding<qint64> cents);

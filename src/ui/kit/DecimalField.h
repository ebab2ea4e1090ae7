#pragma once

#include "kit/Binding.h"
#include "kit/NumericField.h"
#include "platform/NumericEntry.h"

#include <optional>

class FieldNote;
class QHBoxLayout;

// A field of a decimal number (an amount, a quantity) that never stores a text it cannot take as another number.
// Such a text (a negative number, more than the field's limit, no number at all) leaves the value the field held
// before the user began to type it, and the note under the field tells why until the user types a number it takes or
// the value changes elsewhere; the text stays as typed until the field loses the focus.
class DecimalField : public NumericField {
    Q_OBJECT

public:
    // The field will show another record's value: what its note told of the one it showed no longer holds.
    void leaveRecord() { tell(QString()); }
    FieldNote* note() const { return m_note; }

    // The words a field tells its refusals with: "Montant refusé", "montant négatif", an example "1 234,50".
    struct RefusalWords {
        QString refused;
        QString negative;
        QString example;
    };
    // What the note says of a text refused for that reason, limit being the largest value as text; empty for a text
    // that reads.
    static QString refusal(NumericEntry::Reading kind, const RefusalWords& words, const QString& limit);

signals:
    // The note under the field tells something else, or nothing any more.
    void noteChanged();

protected:
    // What a typed text gives: the value to store, or why the field refuses it.
    struct Taken {
        std::optional<double> value;
        QString refusal;
    };

    DecimalField(const QString& title, Binding<std::optional<double>> value, QWidget* parent);

    // The row of the line, where a field puts what follows it.
    QHBoxLayout* lineRow() const { return m_row; }

    virtual Taken take(const QString& text) const = 0;
    // The text of a value the field holds.
    virtual QString shown(std::optional<double> value) const = 0;

    QString formattedValue() const override;
    QString reformatted(const QString& text) const override;
    void read(const QString& text) override;
    void startsFromValue() override;

private:
    void store(std::optional<double> value);
    void tell(const QString& why);
    void followTyping(const QString& text);

    Binding<std::optional<double>> m_value;
    // The value held before the text being typed, which a refused text leaves stored, and the one the note was
    // about. Keys that only add to the text go on typing it; a key that removes or replaces begins another text.
    std::optional<double> m_before;
    std::optional<double> m_refusedOver;
    QString m_lastText;
    bool m_adding = false;
    QHBoxLayout* m_row;
    FieldNote* m_note;
};

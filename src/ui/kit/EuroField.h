#pragma once

#include "kit/Binding.h"
#include "kit/NumericField.h"

#include <QtGlobal>

#include <optional>

// An amount in euros that may be left blank, followed by a muted "€". Typing "12,50", "12.50" or "12,5" gives 12.5;
// the field shows "12,50" once it loses the focus, and "1 234,50" for a thousand and more.
class EuroField : public NumericField {
    Q_OBJECT

public:
    EuroField(const QString& title, Binding<std::optional<double>> value, QWidget* parent = nullptr);

    // Blank for no amount; otherwise two decimals with a decimal comma, thousands grouped as the locale groups them.
    static QString format(std::optional<double> value);

protected:
    QString formattedValue() const override;
    QString reformatted(const QString& text) const override;
    void read(const QString& text) override;

private:
    Binding<std::optional<double>> m_value;
};

// An amount held in integer cents, edited as euros: a blank amount stores 0 cents, an amount is rounded to the
// cent, halves away from zero. An amount whose cents do not fit in 64 bits is not stored.
Binding<std::optional<double>> euros(Binding<qint64> cents);

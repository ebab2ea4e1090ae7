#pragma once

#include "kit/Binding.h"
#include "kit/NumericField.h"

// A quantity that is never blank (an empty text reads as 0), aligned to the trailing edge.
class QuantityField : public NumericField {
    Q_OBJECT

public:
    QuantityField(const QString& title, Binding<double> value, QWidget* parent = nullptr);

    // 0 to 2 decimals with a decimal comma and no grouping: 1 → "1", 1.5 → "1,5", 1/3 → "0,33".
    static QString format(double value);

protected:
    QString formattedValue() const override;
    QString reformatted(const QString& text) const override;
    void read(const QString& text) override;

private:
    Binding<double> m_value;
};

#pragma once

#include "kit/Binding.h"
#include "kit/NumericField.h"

#include <QtGlobal>

#include <optional>

// A whole number that may be left blank. Only digits count when typing, and only the first nine of them.
class IntField : public NumericField {
    Q_OBJECT

public:
    IntField(const QString& title, Binding<std::optional<qint64>> value, bool grouping, QWidget* parent = nullptr);

    // Blank for no number; grouped as the locale groups thousands, or plain digits.
    static QString format(std::optional<qint64> value, bool grouping);

protected:
    QString formattedValue() const override;
    QString reformatted(const QString& text) const override;
    void read(const QString& text) override;

private:
    Binding<std::optional<qint64>> m_value;
    bool m_grouping;
};

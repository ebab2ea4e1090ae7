#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The text rules of the numeric entry fields: what a typed text reads as, and the text a number is shown as.
// Kept free of widgets so that the printed pages show quantities exactly as the fields do.
namespace NumericEntry {

// A typed decimal number: nothing typed, a number, or a text that does not read (the value then stays as it was).
struct DecimalReading {
    enum class Kind { empty, number, unreadable };
    Kind kind = Kind::empty;
    double number = 0;
    bool operator==(const DecimalReading&) const = default;
};

// Keeps the numeric characters, "," and "."; a comma counts as the decimal point. Only ASCII digits with at most
// one point read, and the number must be finite.
DecimalReading readDecimal(const QString& text);

// Keeps the numeric characters and reads the first nine as a whole number; absent when nothing is kept or when a
// digit other than an ASCII one is among those nine.
std::optional<qint64> readWholeNumber(const QString& text);

// 0 to 2 decimals, ties to even, decimal comma, no grouping: 12.5 → "12,5", 1234.5 → "1234,5".
QString decimalText(double value);

// An amount in euros as its field shows it: two decimals, ties to even, decimal comma, thousands grouped as the
// locale groups them: 1234.5 → "1 234,50" (U+202F between the groups), 0 → "0,00". Read back by readDecimal.
QString amountText(double value);

// The whole number grouped as the locale groups ("12 345") or as plain digits with a minus sign when negative.
QString wholeNumberText(qint64 value, bool grouping);

} // namespace NumericEntry

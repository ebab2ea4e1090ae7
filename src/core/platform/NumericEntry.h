#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>
#include <optional>

// The text rules of the numeric entry fields: what a typed text reads as, and the text a number is shown as.
// Kept free of widgets so that the printed pages show quantities exactly as the fields do.
namespace NumericEntry {

// What a typed number reads as: nothing typed, a number, or a text the field refuses and why.
enum class Reading { empty, number, negative, beyondLimit, unreadable };

// A typed amount: nothing typed, an amount in cents, or a text the field refuses and why.
struct AmountReading {
    using Kind = Reading;
    Kind kind = Kind::empty;
    qint64 cents = 0;
    bool operator==(const AmountReading&) const = default;
};

// The largest amount a field takes when it has no limit of its own: 1 000 000 000 000,00 €, far within the whole
// cents a double holds.
inline constexpr qint64 amountLimitCents = 100'000'000'000'000;

// Reads an amount as it is typed. Keeps the numeric characters, "," and "." (spaces, letters and the currency sign
// are dropped). Of the separators, the last is the decimal mark; any before it must be the other one and group
// thousands by three ("1.234,50" and "1,234.50" are 1 234,50; "12.50" is 12,50). The cents are rounded in decimal,
// halves away from zero ("1,005" is 1,01). A minus sign, an amount beyond limitCents, several decimal marks, badly
// grouped thousands or a digit other than an ASCII one are refused, never read as another amount.
AmountReading readAmount(const QString& text, qint64 limitCents = amountLimitCents);

// A typed decimal number, as it was typed (no rounding).
struct DecimalReading {
    using Kind = Reading;
    Kind kind = Kind::empty;
    double number = 0;
    bool operator==(const DecimalReading&) const = default;
};

// Reads a decimal number as readAmount reads an amount, without rounding it: "1.234,5" is 1234.5, "0,333" is
// 0.333. A minus sign, a number beyond limit or than a double holds, several decimal marks, badly grouped thousands
// or a digit other than an ASCII one are refused, never read as another number.
DecimalReading readDecimal(const QString& text, double limit = std::numeric_limits<double>::max());

// The cents of an amount in euros held as a double, rounded from the shortest decimal text that gives the double
// back, halves away from zero: 1.005 → 101, −0.125 → −13. None when the amount is not finite or its cents pass
// 64 bits.
std::optional<qint64> centsOf(double euros);

// Keeps the numeric characters and reads the first nine as a whole number; absent when nothing is kept or when a
// digit other than an ASCII one is among those nine.
std::optional<qint64> readWholeNumber(const QString& text);

// 0 to 2 decimals, ties to even, decimal comma, no grouping: 12.5 → "12,5", 1234.5 → "1234,5".
QString decimalText(double value);

// An amount in euros as its field shows it: its cents (centsOf) with two decimals, a decimal comma and thousands
// grouped as the locale groups them: 1234.5 → "1 234,50" (U+202F between the groups), 0 → "0,00", 1.005 → "1,01".
// Read back by readAmount.
QString amountText(double value);

// The whole number grouped as the locale groups ("12 345") or as plain digits with a minus sign when negative.
QString wholeNumberText(qint64 value, bool grouping);

} // namespace NumericEntry

#pragma once

#include <QString>

// Billing figures for people, always in Belgian French whatever the user's locale.
namespace Money {

// 123456 → "1 234,56 €", −1 → "-0,01 €" (spaces as the locale writes them: U+202F in groups, U+00A0 before "€").
QString format(qint64 cents);

// The amount as an amount field shows it, without the currency: 123456 → "1 234,56", −500 → "-5,00".
QString amount(qint64 cents);

// 21 → "21 %", 5.5 → "5,5 %": at most one decimal, then an ordinary space and "%".
QString rate(double percent);

} // namespace Money

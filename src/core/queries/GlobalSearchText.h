#pragma once

#include <QString>

#include <string_view>

// How the global search reads its folded texts and orders its titles, where Qt's own functions would cost too much.
namespace GlobalSearchText {

// The unit lower-cased when it is an ASCII capital, else as it is.
inline char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// Whether the unit is an ASCII letter or digit.
inline bool isAsciiAlphanumeric(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

// Whether the compact form of the folded text (UTF-8), which keeps only its letters and digits, holds the compact
// token, read in place.
bool compactContains(std::string_view folded, std::string_view compactToken);

// Whether a word of the folded text (UTF-8), a word beginning at the text's start or after a space, starts with the
// token; or, when the compact token is given, whether the letters and digits of the text from a word's start on begin
// with it. A field that is a word's start in the text can only start with the query's first word, as it is or in its
// compact form, if that holds.
bool aWordStartsWith(std::string_view folded, std::string_view token, std::string_view compactToken);

// The order of two titles as the collator of the search gives it, where their first difference tells it (-1 or 1),
// else 0.
int byFirstDifference(const QString& a, const QString& b);

} // namespace GlobalSearchText

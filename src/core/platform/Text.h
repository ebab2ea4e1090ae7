#pragma once

#include <QString>

// Text rules that the behaviour depends on and that Qt does not give directly.
namespace Text {

// Number of user-perceived characters (grapheme clusters), which is what a person counts.
qsizetype graphemeCount(const QString& text);

// Removes spaces, tabs and the other space separators from both ends, but keeps line breaks.
QString trimSpaces(const QString& text);

// Removes white space and line breaks from both ends.
QString trimSpacesAndNewlines(const QString& text);

// True for a tab or a Unicode space separator (general category Zs).
bool isSpace(QChar c);

} // namespace Text

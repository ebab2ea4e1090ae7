#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

// Text rules that the behaviour depends on and that Qt does not give directly.
namespace Text {

// Number of user-perceived characters (grapheme clusters), which is what a person counts.
qsizetype graphemeCount(const QString& text);

// The first count user-perceived characters of the text, never cutting inside one (an emoji stays whole).
QString leftGraphemes(const QString& text, qsizetype count);

// Removes spaces, tabs and the other space separators from both ends, but keeps line breaks.
QString trimSpaces(const QString& text);

// Removes white space and line breaks from both ends.
QString trimSpacesAndNewlines(const QString& text);

// True for a tab or a Unicode space separator (general category Zs).
bool isSpace(QChar c);

// The text with case and accents set aside, for searches: decomposed, combining marks dropped, case folded.
// "Liège", "LIÈGE" and "liege" all give "liege".
QString folded(const QString& text);

// Appends the folded text (see folded()) to utf8 in UTF-8, the same bytes as folded(text).toUtf8(): the search folds
// the text of every record so, and most texts fold here character by character, without the intermediate texts.
void appendFolded(QStringView text, QByteArray& utf8);

// Whether a character stays in the compact form: a letter, a mark or a number.
bool keptInCompact(char32_t scalar);

// Only the letters, marks and digits of the text, in their order; spaces, punctuation, dashes and symbols are
// dropped. "1-abc-234" gives "1abc234". The case is left as it is.
QString compact(const QString& text);

// The non-empty texts of the list, in order, joined by the glue.
QString joinPresent(const QStringList& texts, const QString& glue);
// The same appended to into, of which the text joined so far begins at from: the glue comes before each text appended
// once into holds something past from. The search writes the texts of thousands of records end to end so.
void appendPresent(QString& into, qsizetype from, std::initializer_list<QStringView> texts, QStringView glue);

// Orders two texts by their Unicode code points (not by UTF-16 units, which put U+10000 and above before U+E000):
// negative, 0 or positive. Case-sensitive and not locale-aware; callers put both texts in the same normal form.
int compareCodePoints(QStringView a, QStringView b);

} // namespace Text

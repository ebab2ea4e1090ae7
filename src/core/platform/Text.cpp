#include "Text.h"

#include <QTextBoundaryFinder>

namespace Text {

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

static bool isSpaceOrNewline(QChar c)
{
    return isSpace(c) || c.isSpace();
}

template <typename Predicate> static QString trimWith(const QString& text, Predicate predicate)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && predicate(text.at(begin)))
        ++begin;
    while (end > begin && predicate(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimSpaces(const QString& text)
{
    return trimWith(text, isSpace);
}

QString trimSpacesAndNewlines(const QString& text)
{
    return trimWith(text, isSpaceOrNewline);
}

} // namespace Text

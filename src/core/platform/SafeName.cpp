#include "SafeName.h"

#include <QTextBoundaryFinder>

namespace SafeName {

namespace {

bool isForbidden(QChar c)
{
    switch (c.unicode()) {
    case '/':
    case '\\':
    case ':':
    case '<':
    case '>':
    case '"':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return c.category() == QChar::Other_Control;
    }
}

// The extension kept when a long name is cut: a dot not at the start followed by a few characters.
qsizetype extensionStart(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.size() - dot > 16)
        return name.size();
    return dot;
}

// The longest start of text that fits in the given number of UTF-8 bytes without splitting a character.
QString cutToBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (QStringView(text).left(next).toUtf8().size() > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

QString clean(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (isForbidden(c))
            c = QLatin1Char('-');
    }
    if (result.isEmpty())
        return QStringLiteral("-");
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        return QString(result.size(), QLatin1Char('-'));
    if (result.toUtf8().size() <= maxBytes)
        return result;

    const qsizetype split = extensionStart(result);
    const QString extension = result.mid(split);
    return cutToBytes(result.left(split), maxBytes - extension.toUtf8().size()) + extension;
}

QString unique(const QString& name, QSet<QString>& taken)
{
    QString candidate = name;
    const qsizetype split = extensionStart(name);
    for (int n = 2; taken.contains(folded(candidate)); ++n)
        candidate = name.left(split) + QStringLiteral(" (%1)").arg(n) + name.mid(split);
    taken.insert(folded(candidate));
    return candidate;
}

} // namespace SafeName

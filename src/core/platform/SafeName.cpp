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
    if (kept > 0)
        return text.left(kept);
    // A first character longer than the whole room (a letter under a hundred accents) is cut between its code
    // points rather than dropped whole.
    qsizetype bytesKept = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = QStringView(text).mid(i, units).toUtf8().size();
        if (bytesKept + size > bytes)
            break;
        bytesKept += size;
        i += units;
        kept = i;
    }
    return text.left(kept);
}

// One name a folder can hold: never empty, never "." or "..".
QString usable(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("-");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString(name.size(), QLatin1Char('-'));
    return name;
}

// Names a file system may take for the same one: case aside, and composed or decomposed accents alike (some
// systems store names normalised, so "é" and "e" followed by a combining acute land on one file).
QString folded(const QString& name)
{
    return name.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_D);
}

} // namespace

QString fit(const QString& name, qsizetype limit)
{
    if (name.toUtf8().size() <= limit)
        return name;
    const qsizetype split = extensionStart(name);
    const QString extension = name.mid(split);
    const QString stem = cutToBytes(name.left(split), limit - extension.toUtf8().size());
    return stem.isEmpty() ? cutToBytes(name, limit) : stem + extension;
}

QString clean(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (isForbidden(c))
            c = QLatin1Char('-');
    }
    return usable(fit(result, maxBytes));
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

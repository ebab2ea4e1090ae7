#include "Text.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstring>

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

QString leftGraphemes(const QString& text, qsizetype count)
{
    // Each character takes at least one code unit, so a text that short cannot hold more.
    if (text.size() <= count)
        return text;
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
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

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString folded(const QString& text)
{
    // Most of a workshop's texts (names, plates, VINs, part numbers) are ASCII, which has nothing to decompose and no
    // mark to drop: only the case is folded.
    if (isAscii(text))
        return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

namespace {

// The UTF-8 of a character's folded form, for the characters whose folded forms, put end to end, give the folded form
// of any text made of them.
struct FoldedUnit {
    static constexpr quint8 alone = 0xFF;
    // alone when the character folds only with its neighbours.
    quint8 size = alone;
    std::array<char, 7> bytes = {};
};

// The folded forms of the characters of the scripts and punctuation a workshop's texts are written in: Latin, Greek,
// Cyrillic, Armenian, Hebrew, Arabic, the general punctuation and the currency signs.
class FoldTable {
public:
    static const FoldTable& shared()
    {
        static const FoldTable table;
        return table;
    }

    // None for a character outside the table or that folds only with its neighbours.
    const FoldedUnit* find(char16_t unit) const
    {
        const FoldedUnit* found = nullptr;
        if (unit < lowEnd)
            found = &m_units[unit];
        else if (unit >= punctuationFirst && unit < punctuationEnd)
            found = &m_units[lowEnd + (unit - punctuationFirst)];
        return found && found->size != FoldedUnit::alone ? found : nullptr;
    }

private:
    static constexpr char16_t lowEnd = 0x0800;
    static constexpr char16_t punctuationFirst = 0x2000;
    static constexpr char16_t punctuationEnd = 0x20D0;

    FoldTable()
    {
        for (char16_t unit = 0; unit < lowEnd; ++unit)
            m_units[unit] = foldedAlone(unit);
        for (char16_t unit = punctuationFirst; unit < punctuationEnd; ++unit)
            m_units[lowEnd + (unit - punctuationFirst)] = foldedAlone(unit);
    }

    // Decomposing a text decomposes each character and then orders the marks of each run by their combining classes,
    // which may move a mark past those of the character before: harmless when every such mark is dropped, which the
    // non-spacing ones are. Case folding looks at one character at a time.
    static FoldedUnit foldedAlone(char16_t unit)
    {
        const QString character(QChar{unit});
        const QString decomposed = character.normalized(QString::NormalizationForm_D);
        for (const QChar c : decomposed) {
            if (c.combiningClass() != 0 && c.category() != QChar::Mark_NonSpacing)
                return {};
        }
        const QByteArray bytes = folded(character).toUtf8();
        FoldedUnit made;
        if (bytes.size() > qsizetype(made.bytes.size()))
            return made;
        made.size = quint8(bytes.size());
        std::copy(bytes.begin(), bytes.end(), made.bytes.begin());
        return made;
    }

    std::array<FoldedUnit, lowEnd + (punctuationEnd - punctuationFirst)> m_units;
};

} // namespace

void appendFolded(QStringView text, QByteArray& utf8)
{
    const FoldTable& table = FoldTable::shared();
    qsizetype size = 0;
    for (const QChar c : text) {
        const FoldedUnit* unit = table.find(c.unicode());
        if (!unit) {
            utf8 += folded(text.toString()).toUtf8();
            return;
        }
        size += unit->size;
    }
    const qsizetype at = utf8.size();
    // Many texts are appended to one array: it grows by half at least.
    if (at + size > utf8.capacity())
        utf8.reserve(std::max(at + size, utf8.capacity() + utf8.capacity() / 2));
    utf8.resize(at + size);
    char* out = utf8.data() + at;
    for (const QChar c : text) {
        const FoldedUnit& unit = *table.find(c.unicode());
        std::memcpy(out, unit.bytes.data(), unit.size);
        out += unit.size;
    }
}

QString compact(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Of ASCII, only the letters and digits are kept.
    if (isAscii(text)) {
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
                result.append(c);
        }
        return result;
    }
    const QList<uint> scalars = text.toUcs4();
    for (const uint value : scalars) {
        const char32_t scalar = value;
        if (keptInCompact(scalar))
            result.append(QString::fromUcs4(&scalar, 1));
    }
    return result;
}

bool keptInCompact(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QString trimSpaces(const QString& text)
{
    return trimWith(text, isSpace);
}

QString trimSpacesAndNewlines(const QString& text)
{
    return trimWith(text, isSpaceOrNewline);
}

QString joinPresent(const QStringList& texts, const QString& glue)
{
    // Measured first and written once: the search reads such a text for every record.
    qsizetype size = 0;
    for (const QString& text : texts) {
        if (!text.isEmpty())
            size += (size > 0 ? glue.size() : 0) + text.size();
    }
    QString joined;
    if (size == 0)
        return joined;
    joined.reserve(size);
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += glue;
        joined += text;
    }
    return joined;
}

void appendPresent(QString& into, qsizetype from, std::initializer_list<QStringView> texts, QStringView glue)
{
    for (const QStringView text : texts) {
        if (text.isEmpty())
            continue;
        if (into.size() > from)
            into += glue;
        into += text;
    }
}

int compareCodePoints(QStringView a, QStringView b)
{
    // Surrogates (U+D800–U+DFFF) are moved above every other unit, which makes unit order equal code point order.
    const auto rank
        = [](char16_t unit) { return unit >= 0xD800 ? (unit >= 0xE000 ? unit - 0x800 : unit + 0x2000) : unit; };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = a[i].unicode();
        const char16_t right = b[i].unicode();
        if (left != right)
            return rank(left) < rank(right) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace Text

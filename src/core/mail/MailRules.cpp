#include "MailRules.h"

#include <QRegularExpression>

namespace MailRules {

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

bool isAddress(const QString& text)
{
    // Anchored as a whole: a "$" alone also matches before a final line feed. Unicode white space counts as white
    // space (U+2028 and U+2029 included), and no control character passes.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return !hasControlCharacter(text) && pattern.match(text).hasMatch();
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

std::optional<QString> headerAddress(const QString& text)
{
    if (!isAddress(text) || hasControlCharacter(text))
        return std::nullopt;
    return text;
}

QString withoutControlCharacters(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return result;
}

std::optional<QString> headerProblem(const QString& to, const QString& subject)
{
    if (hasControlCharacter(to))
        return QStringLiteral("L’adresse du destinataire contient un caractère non autorisé.");
    if (hasControlCharacter(subject))
        return QStringLiteral("L’objet ne peut contenir ni saut de ligne ni caractère de contrôle.");
    return std::nullopt;
}

} // namespace MailRules

/*
 * Writes UUIDs as upper-case text without braces and reads back text in the canonical form.
 */
#include "UuidText.h"

#include <QRegularExpression>

namespace UuidText {

QString from(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString make()
{
    return from(QUuid::createUuid());
}

std::optional<QUuid> parseCanonical(const QString& text)
{
    // Static, so the pattern compiles once; \z refuses a trailing newline, which $ would accept.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace UuidText

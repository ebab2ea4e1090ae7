#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The text form of identities: upper case, no braces ("0F8FAD5B-D9CB-469F-A165-70867728950E").
namespace UuidText {

QString from(const QUuid& uuid);
QString make(); // a new random UUID as text

// Reads a UUID written in the canonical 8-4-4-4-12 form (either case, no braces); anything else gives nothing.
std::optional<QUuid> parseCanonical(const QString& text);

} // namespace UuidText

#pragma once

#include <QString>

#include <optional>

// What may go into the header of an e-mail: a recipient, a copy, a reply address, a subject or a sender's name.
// A line break there would add header fields of its own, so none of them may hold a control character.
namespace MailRules {

// One address: something, "@", something with a dot, no "@", white space or control character anywhere (a line or
// paragraph separator included); the whole text, untrimmed.
bool isAddress(const QString& text);
// Holds a control character, a line or a paragraph separator (U+2028, U+2029).
bool hasControlCharacter(const QString& text);
// An address that passes both checks, else nothing.
std::optional<QString> headerAddress(const QString& text);
// Every control character or separator turned into a space.
QString withoutControlCharacters(const QString& text);
// Why the recipient or the subject cannot go into an e-mail; nothing when both can.
std::optional<QString> headerProblem(const QString& to, const QString& subject);

} // namespace MailRules

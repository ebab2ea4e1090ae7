#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The client's telephone number in the international form that messaging links take, and those links.
namespace MessageLinks {

// The click-to-chat host of the messaging service; fixed in the build, never read from a setting.
inline constexpr char16_t chatHost[] = u"wa.me";

// The stored number trimmed of blanks at both ends, keeping only its decimal digits (any script, written as ASCII
// digits; other numeric characters such as "²" or "½" are dropped). Unless it was written with a leading "+", a
// leading "00" is removed, else a single leading "0" becomes "32". None with fewer than 8 digits.
std::optional<QString> phone(const QString& stored);

// The message as a query value: every byte of its UTF-8 but letters, digits and "-" "." "_" "~" is escaped, so that
// "+", "&", "=", "?", "#" and "/" stay part of the text.
QByteArray encodedText(const QString& text);

// "https://wa.me/<phone>?text=<text>"; none when the address cannot be made.
std::optional<QUrl> whatsApp(const QString& phone, const QString& text);
// "sms:+<phone>&body=<text>"; none when the address cannot be made.
std::optional<QUrl> sms(const QString& phone, const QString& text);

} // namespace MessageLinks

#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A picture file made into the workshop's logo as the branding keeps it: turned upright as its orientation tag
// says, reduced to fit a square of 1024 points (never enlarged) and encoded as PNG of at most 2 MiB.
namespace LogoFile {

inline constexpr double maxSide = 1024;
// A PNG of exactly this many bytes is still accepted.
inline constexpr qsizetype maxBytes = 2 * 1024 * 1024;

inline const QString unreadableMessage = QStringLiteral("Cette image ne peut pas être lue.");
inline const QString tooHeavyMessage = QStringLiteral("Image trop lourde, même réduite (2 Mo maximum).");

// The logo's PNG bytes, or the message that says why the file gives none.
Result<QByteArray, QString> read(const QString& path);

// The PNG that the reduction gave, if any, held against the weight limit.
Result<QByteArray, QString> checked(const std::optional<QByteArray>& png);

// The hint beside the logo box. It names HEIC only when the formats given (those this build reads, by default)
// include it: Debian's Qt has no HEIC reader.
QString hint(const QList<QByteArray>& readableFormats);
QString hint();

} // namespace LogoFile

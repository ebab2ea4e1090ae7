#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The server's form of the workshop's branding, inside the profile and in the replies of the branding calls.
struct BrandingInfo {
    std::optional<QString> accentColor; // taken over as the accent text without checking
    std::optional<QString> background; // raw text of a background mood
    std::optional<QString> logoSha256; // lower-case hexadecimal; absent when the account has no logo

    QJsonObject toJson() const;
    static std::optional<BrandingInfo> fromJson(const QJsonValue& value);

    friend bool operator==(const BrandingInfo&, const BrandingInfo&) = default;
};

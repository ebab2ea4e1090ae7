#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// A public link of the server: a quote's acceptance page (with the quote's state there) or the agenda subscription
// (with its landing page).
struct LinkInfo {
    QString url;
    std::optional<QString> state;
    std::optional<QString> page;

    static std::optional<LinkInfo> fromJson(const QJsonValue& value);

    friend bool operator==(const LinkInfo&, const LinkInfo&) = default;
};

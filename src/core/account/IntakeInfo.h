#pragma once

#include "ClientRequest.h"

#include <QList>
#include <QString>

#include <optional>

// The workshop's client intake link: its public address, the forms waiting and the reminder setting.
struct IntakeInfo {
    QString url;
    QList<ClientRequest> requests;
    std::optional<bool> reminders; // absent reads as off

    static std::optional<IntakeInfo> fromJson(const QJsonValue& value);

    friend bool operator==(const IntakeInfo&, const IntakeInfo&) = default;
};

#pragma once

#include "account/APIClient.h"

#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

class Settings;

// The numbering "ensure" requests that the server has not acknowledged yet, kept in the settings for each account.
// They tell the server how far an imported series has gone; until one is acknowledged the server could hand out
// an imported number again, so each stays here, survives a restart, and is sent again before the next validation
// of its series and period (and whenever a caller sends them all) until the server answers it.
//
// Entries are keyed like the counters: the kind's raw text, "|" and the period; the value is the lowest last
// number the server must reach.
namespace PendingNumbering {

// The settings key of an account's entries.
QString settingsKey(qint64 account);

// The entries of an account still to acknowledge.
QMap<QString, qint64> entries(const Settings& settings, qint64 account);

// Keeps counters to send; a key already waiting keeps the larger value.
void add(Settings& settings, qint64 account, const QMap<QString, qint64>& counters);

// Sends the account's entries (only the one of onlyKey when given) one after the other, and forgets each that the
// server acknowledges. A failed entry stays, the next ones are still sent, and the first failure is returned.
// settings must outlive the call.
//
// Nothing but the settings records what is on its way: an entry is sent by every caller that finds it waiting
// (raising a counter to at least a value twice changes nothing), so that one whose sender went (a closed account
// scope, its engine) before the answer came is sent again by the next one.
QCoro::Task<APIResult<void>> send(
    APIClient api, Settings* settings, qint64 account, QString token, std::optional<QString> onlyKey = std::nullopt);

} // namespace PendingNumbering

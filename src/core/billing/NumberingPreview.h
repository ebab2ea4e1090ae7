#pragma once

#include "account/AuthStore.h"
#include "model/DocumentKind.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

class APIClient;
class BillingSettings;
class SecretStore;

// What the numbering rows of the billing settings show: the number the next validated document of a series would
// receive, from the last numbers already used, and the load of those numbers (the local counters, or the
// account server's). Nothing here changes a counter.
namespace NumberingPreview {

// The last number used per counter key, or the line shown when the server could not tell them.
struct Counters {
    QMap<QString, qint64> values;
    std::optional<QString> error;

    friend bool operator==(const Counters&, const Counters&) = default;
};

// The series in the order of their rows.
QList<DocumentKind> series();
QString rowTitle(DocumentKind kind);
// The pattern a new settings record has for the series.
QString defaultPattern(DocumentKind kind);

// The pattern formatted with max(last + 1, start) for the period of now; last is 0 when the key is missing.
QString nextNumber(
    const BillingSettings& settings, DocumentKind kind, const QMap<QString, qint64>& counters, const QDateTime& now);

// The start value as it is stored from the start field: at least 1, and 1 for an emptied field.
qint64 storedStart(std::optional<qint64> typed);

// The local mode copies the local counters; an account asks the server once with the stored token. Without a token
// nothing is asked and nothing is shown; any failure of the request gives the offline line.
QCoro::Task<Counters> loadCounters(
    AuthStore::Phase phase, QMap<QString, qint64> localCounters, SecretStore* secrets, APIClient api);

} // namespace NumberingPreview

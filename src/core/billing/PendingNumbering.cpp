/*
 * Keeps numbering counters in the settings as one JSON object per account until the server has
 * acknowledged them. Every change reads the stored object, alters a map and writes the whole map
 * back through store, so the settings are the only state. send works through a copy of the entries
 * and compares with the settings again after each answer, because add may run while a request is
 * suspended.
 */
#include "PendingNumbering.h"

#include "platform/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace PendingNumbering {

namespace {

void store(Settings& settings, qint64 account, const QMap<QString, qint64>& entries)
{
    // An empty map removes the key instead of leaving an empty object behind, and entries reads
    // both as no entries.
    if (entries.isEmpty()) {
        settings.remove(settingsKey(account));
    } else {
        QJsonObject object;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            object.insert(it.key(), it.value());
        settings.setValue(
            settingsKey(account), QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    settings.sync();
}

} // namespace

QString settingsKey(qint64 account)
{
    return QStringLiteral("numbering.pending.") + QString::number(account);
}

QMap<QString, qint64> entries(const Settings& settings, qint64 account)
{
    QMap<QString, qint64> result;
    const QJsonObject object = QJsonDocument::fromJson(settings.string(settingsKey(account)).toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Only what add() writes is read back: a key with its "|" and a whole number.
        const double value = it.value().toDouble(-1);
        // JSON numbers are doubles, exact for whole numbers up to 2^53, the upper bound here. A
        // value that is no number becomes -1 and is dropped, as is 12.5. The range is tested first
        // because converting an out-of-range double to qint64 is undefined.
        if (it.key().contains(u'|') && value >= 0 && value <= 9007199254740992.0 && value == qint64(value))
            result.insert(it.key(), qint64(value));
    }
    return result;
}

void add(Settings& settings, qint64 account, const QMap<QString, qint64>& counters)
{
    QMap<QString, qint64> merged = entries(settings, account);
    // With 12 waiting, adding 9 keeps 12 and adding 15 stores 15.
    for (auto it = counters.begin(); it != counters.end(); ++it)
        merged.insert(it.key(), std::max(merged.value(it.key(), it.value()), it.value()));
    store(settings, account, merged);
}

QCoro::Task<APIResult<void>> send(
    APIClient api, Settings* settings, qint64 account, QString token, std::optional<QString> onlyKey)
{
    std::optional<APIError> firstError;
    const QMap<QString, qint64> waiting = entries(*settings, account);
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (onlyKey && it.key() != *onlyKey)
            continue;
        // entries lets through only keys with a bar, so the index is never -1 here.
        const qsizetype bar = it.key().indexOf(u'|');
        const APIResult<qint64> answer
            = co_await api.numberingEnsure(it.key().left(bar), it.key().mid(bar + 1), it.value(), token);
        if (!answer) {
            if (!firstError)
                firstError = answer.error();
            continue;
        }
        // A larger value added while the request was on its way must still be sent.
        QMap<QString, qint64> now = entries(*settings, account);
        if (now.contains(it.key()) && now.value(it.key()) <= it.value()) {
            now.remove(it.key());
            store(*settings, account, now);
        }
    }
    if (firstError)
        co_return *firstError;
    co_return APIResult<void>();
}

} // namespace PendingNumbering

/*
 * Previews the next number of each document series without reserving it. loadCounters obtains the
 * last used numbers, locally or from the server, and nextNumber looks up the one for the current
 * period and formats its successor. When loading gives no values, the preview starts from the
 * configured start value.
 */
#include "NumberingPreview.h"

#include "account/APIClient.h"
#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "billing/BillingService.h"
#include "billing/Numbering.h"
#include "model/BillingSettings.h"

#include <algorithm>
#include <limits>

namespace NumberingPreview {

QList<DocumentKind> series()
{
    return {DocumentKind::quote, DocumentKind::invoice, DocumentKind::credit};
}

QString rowTitle(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::quote:
        return QStringLiteral("Devis");
    case DocumentKind::invoice:
        return QStringLiteral("Factures");
    case DocumentKind::credit:
        return QStringLiteral("Notes de crédit");
    }
    return QString();
}

QString defaultPattern(DocumentKind kind)
{
    return BillingSettings().pattern(kind);
}

QString nextNumber(
    const BillingSettings& settings, DocumentKind kind, const QMap<QString, qint64>& counters, const QDateTime& now)
{
    const QString pattern = settings.pattern(kind);
    // The key uses the period of now, so a new month or year finds no counter yet and starts over.
    const QString key = BillingService::counterKey(kind, Numbering::period(pattern, now));
    const qint64 last = counters.value(key, 0);
    // A counter at the top of its range previews itself rather than wrapping round.
    const qint64 following = last < std::numeric_limits<qint64>::max() ? last + 1 : last;
    // With a start of 100, a last number of 7 previews 100 and a last number of 120 previews 121.
    return Numbering::format(pattern, std::max(following, settings.start(kind)), now);
}

qint64 storedStart(std::optional<qint64> typed)
{
    return std::max<qint64>(typed.value_or(1), 1);
}

// The store is held by raw pointer across a suspension, so it must outlive the token read; the
// other arguments are owned by the coroutine.
QCoro::Task<Counters> loadCounters(
    AuthStore::Phase phase, QMap<QString, qint64> localCounters, SecretStore* secrets, APIClient api)
{
    // Local mode returns before the secret store or the server is touched.
    if (phase == AuthStore::Phase::local)
        co_return Counters{std::move(localCounters), std::nullopt};
    if (secrets == nullptr)
        co_return Counters{};
    const std::optional<QString> token = co_await secrets->read(Keychain::tokenAccount);
    if (!token)
        co_return Counters{};
    APIResult<QMap<QString, qint64>> reply = co_await api.numberingCounters(*token);
    // The values are left empty along with the message, so previews still appear but ignore
    // numbers already used.
    if (!reply)
        co_return Counters{{}, QStringLiteral("Hors ligne : le prochain numéro affiché peut être inexact.")};
    co_return Counters{std::move(reply).value(), std::nullopt};
}

} // namespace NumberingPreview

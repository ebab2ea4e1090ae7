#pragma once

#include "Await.h"
#include "BillingFixture.h"

#include "billing/BillingService.h"
#include "model/DocumentTotals.h"

#include <QTest>

// What the validation tests share beyond the billing fixture.
namespace ValidationFixture {

inline ValidationResult validateLocally(BillingFixture& f, const std::shared_ptr<BillingDocument>& document)
{
    return Await::result(BillingService::validate(document, f.context.get(), f.clock, std::nullopt));
}

// The message of a failed validation, for a readable comparison; a success reads as "(validée)".
inline QString failureOf(const ValidationResult& result)
{
    return result.ok() ? QStringLiteral("(validée)") : result.error().message();
}

inline qint64 grossCents(const BillingDocument& document)
{
    const DocumentTotals totals(document.lines(), document.vatMode());
    return totals.netCents + totals.vatCents();
}

// What a failed validation must leave alone, taken before and compared after.
struct DraftState {
    std::optional<QString> number;
    std::optional<qint64> counter;
    QString statusRaw;
    std::optional<QDateTime> issueDate;
    std::optional<PartyInfo> buyer;
    std::optional<PartyInfo> seller;
    QMap<QString, qint64> localCounters;

    static DraftState of(BillingFixture& f, const BillingDocument& document)
    {
        return {document.number(), document.counter(), document.statusRaw(), document.issueDate(), document.buyer(),
            document.seller(), f.settings()->localCounters()};
    }
    friend bool operator==(const DraftState&, const DraftState&) = default;
};

} // namespace ValidationFixture

/*
 * Answers from a cache object the context owns, filled on the first request after a change and
 * emptied by the context's record signals.
 */
#include "FileTotals.h"

#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "platform/NamedChild.h"
#include "platform/Rounding.h"

FileTotals::FileTotals(ModelContext& context) : QObject(&context)
{
    for (auto signal : {&ModelContext::recordChanged, &ModelContext::recordInserted, &ModelContext::recordRemoved})
        connect(&context, signal, this, &FileTotals::forget);
}

FileTotals::Totals FileTotals::of(ModelContext& context)
{
    FileTotals& cache
        = namedChild<FileTotals>(context, QStringLiteral("fileTotals"), [&context] { return new FileTotals(context); });
    if (!cache.m_totals)
        cache.m_totals = workOut(context);
    // Returned by value, so a later forget() leaves the caller's figures untouched.
    return *cache.m_totals;
}

FileTotals::Totals FileTotals::workOut(const ModelContext& context)
{
    Totals totals;
    context.forEach<TuneFile>([&totals](const TuneFile& file) {
        ++totals.count;
        // A plain sum past the qint64 range would be undefined behaviour.
        totals.bytes = Rounding::saturatingAdd(totals.bytes, file.size());
    });
    return totals;
}

void FileTotals::forget(Record* record)
{
    // Only drops the figures: a hundred files inserted in a row cost one pass, at the next of().
    if (record->type() == RecordType::tuneFile)
        m_totals.reset();
}

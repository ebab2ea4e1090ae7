/*
 * Keeps one process-wide set of store and uuid pairs: a Mark inserts its pair when made and
 * removes it when destroyed, and isUnderWay looks a document's pair up.
 */
#include "DocumentValidations.h"

#include "BillingDocument.h"

#include <QSet>

namespace DocumentValidations {

namespace {

QSet<std::pair<const ModelContext*, QString>>& marked()
{
    static QSet<std::pair<const ModelContext*, QString>> keys;
    return keys;
}

} // namespace

Mark::Mark(const ModelContext* context, QString uuid) : m_key(context, std::move(uuid))
{
    marked().insert(m_key);
}

Mark::~Mark()
{
    marked().remove(m_key);
}

bool isUnderWay(const BillingDocument& document)
{
    return marked().contains({document.modelContext(), document.uuid()});
}

} // namespace DocumentValidations

#include "SyncState.h"

#include "model/ModelContext.h"

void SyncState::saveIgnoringFailure()
{
    if (context->hasChanges())
        (void)context->save();
}

bool SyncDeletedRecords::contains(const QString& uuid) const
{
    return m_context->memory(memorySet).contains(uuid);
}

void SyncDeletedRecords::add(const QString& uuid)
{
    m_context->remember(memorySet, uuid);
}
